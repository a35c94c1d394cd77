/*
 * Holds the program's own Portuguese (Brazil) texts, each paired with a numeric identifier, in one
 * constant table that BuiltInTexts hands out as a read-only span. Identifiers 10000 to 10028 are
 * notices about a device's media profile: which settings it cannot take per session, where to
 * change them instead, and which video format or transport it must use. The remaining entries are
 * short labels and error messages.
 */
#include "core/i18n/translation_table.h"

namespace ostravix {

// The texts of the built-in language, Portuguese (Brazil), by identifier number.
std::span<const TBuiltInText> BuiltInTexts() {
  // static constexpr puts the table in static storage, so the span stays valid for the whole run
  // and no copy is made per call. Identifiers ascend through the table and none repeats. 42000
  // holds a %d and a %s for its caller to fill; 42001 and 42003 are the failure reasons the HTTP
  // response reader tests expect. Text 10007 carries its own worked numbers: a device sending 30
  // FPS to a profile limited to 7 FPS has 30 - 7 = 23 frames received and dropped.
  static constexpr TBuiltInText kTexts[] = {
      {10000, "O seu equipamento não suporta configuração de taxa de quadros, resolução e qualidade de imagem em sessões de mídia."},
      {10001, "Para configurar a taxa de quadros, resolução e a qualidade de imagem desejada você deve entrar nas configurações do seu equipamento diretamente pelo seu browser."},
      {10002, "OBS: As configurações de taxa de quadros, resolução e qualidade de imagem configuradas diretamente no equipamento serão válidas para todos os perfis de mídia criados."},
      {10003, "O seu equipamento não suporta configuração de resolução e qualidade de imagem em sessões de mídia."},
      {10004, "Para configurar a resolução e a qualidade de imagem desejada você deve entrar nas configurações do seu equipamento diretamente pelo seu browser."},
      {10005, "OBS: As configurações de resolução e qualidade de imagem configuradas diretamente no equipamento serão válidas para todos os perfis de mídia criados."},
      {10006, "O driver genérico de HTTP-Push não suporta configuração de taxa de quadros, resolução e qualidade de imagem em sessões de mídia."},
      {10007, "Como o driver não suporta configuração de taxa de quadros por sessão de mídia, o sistema poderá limitar os quadros recebidos através de um mecanismo que descarta os quadros não desejados, isto porém acarreta em um maior consumo de banda, uma vez que o equipamento poderá estar transmitindo em uma taxa de 30 FPS e o software poderá estar configurado para limitar em 7 FPS, então 23 quadros serão recebidos e descartados. Para desabilitar o limitador de frames configure em 30 quadros por segundo."},
      {10008, "O seu equipamento não suporta configuração de taxa de quadros em sessões de mídia."},
      {10009, "OBS: A configuração de taxa de quadros configurada diretamente no equipamento será válida para todos os perfis de mídia criados."},
      {10010, "O seu equipamento não suporta configuração de qualidade de imagem em sessões de mídia."},
      {10011, "Para configurar a qualidade de imagem desejada você deve entrar nas configurações do seu equipamento diretamente pelo seu browser."},
      {10012, "OBS: A configuração de qualidade de imagem configurada diretamente no equipamento será válida para todos os perfis de mídia criados."},
      {10013, "O seu equipamento não suporta configuração de taxa de quadros e qualidade de imagem em sessões de mídia."},
      {10014, "Para configurar a taxa de quadros e a qualidade de imagem desejada você deve entrar nas configurações do seu equipamento diretamente pelo seu browser."},
      {10015, "OBS: As configurações de taxa de quadros e qualidade de imagem configuradas diretamente no equipamento serão válidas para todos os perfis de mídia criados."},
      {10016, "Atenção: A configuração de compressão de vídeo do Encoder no seu equipamento deve estar configurada em \"MPEG4 Compliant\""},
      {10017, "Atenção: Para utilizar este perfil de vídeo corretamente você deve configurar a sua câmera para enviar vídeo no formato MJPEG. Para isto, acesse a página de configurações da sua câmera através do seu browser."},
      {10018, "Atenção: Para utilizar este perfil de vídeo corretamente você deve configurar a sua câmera para enviar vídeo no formato MPEG-4. Para isto, acesse a página de configurações da sua câmera através do seu browser."},
      {10019, "O seu equipamento não tem suporte nativo para a compressão Motion JPEG. Este recurso é emulado pelo sistema utilizando pooling e devido a isto a taxa de quadros pode ser baixa."},
      {10020, "O método de streaming do seu equipamento deve estar configurado como TCP"},
      {10021, "O seu equipamento não suporta configuração de resolução de imagem em sessões de mídia."},
      {10022, "Para configurar a resolução de imagem desejada você deve entrar nas configurações do seu equipamento diretamente pelo seu browser."},
      {10023, "OBS: A configuração de resolução de imagem configurada diretamente no equipamento será válida para todos os perfis de mídia criados."},
      {10024, "Atenção: Para utilizar este perfil de vídeo corretamente você deve configurar a sua câmera para enviar vídeo no formato H.264. Para isto, acesse a página de configurações da sua câmera através do seu browser."},
      {10025, "Atenção: Para utilizar este perfil de vídeo corretamente, você deve desativar a transmissão por RTSP."},
      {10026, "Atenção: Para utilizar este perfil de vídeo corretamente, você deve ativar a transmissão por RTSP."},
      {10027, "Atenção: Para utilizar este perfil de vídeo corretamente, você deve desativar o transporte por HTTP."},
      {10028, "Atenção: Para utilizar este perfil de vídeo corretamente você deve configurar a sua câmera para enviar vídeo no formato H.265. Para isto, acesse a página de configurações da sua câmera através do seu browser."},
      {16000, "Gravação"},
      {16002, "Visualização"},
      {33001, "Perfil padrão de gravação de vídeo"},
      {33003, "Perfil padrão de visualização de vídeo"},
      {41011, "Pessoa"},
      {41012, "Grupo de pessoas"},
      {41013, "Veículo"},
      {42000, "Erro de conexão: %d (%s)"},
      {42001, "Erro no parsing do HTTP"},
      {42003, "Erro: Buffer cheio"},
      {45000, "Não classificado"},
      {45007, "Desconhecido"},
      {201000, "Gravação de borda"},
      {201001, "Troca de perfil de gravação"},
  };
  // The array converts to a span of its full length, so adding an entry needs no other change
  // here; an identifier absent from the table has no built-in text.
  return kTexts;
}

}  // namespace ostravix

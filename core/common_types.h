// Small value types shared by several subsystems.
#pragma once

#include <cstdint>
#include <string>

#include "core/comm_params.h"
#include "core/types.h"

namespace ostravix {

enum TMediaKind { mkVideo, mkAudio, mkMetadata };

// Kind of a message the server shows: information, warning, error.
enum TTipoMensagemServidor { tmInformacao, tmAtencao, tmErro };

struct TPreset {
  int32_t ID = 0;
  String Descricao;
};

// A minimum and maximum, stored as the Integer parameters prefix + "Min" and prefix + "Max".
struct TScale {
  int32_t Min = 0;
  int32_t Max = 0;

  void SaveParams(TCommParams& params, std::string prefix) const;
  // A missing (or mistyped) parameter leaves its field unchanged.
  void ReadParams(TCommParams& params, std::string prefix);
};

}  // namespace ostravix

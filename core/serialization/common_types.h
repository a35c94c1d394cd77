// Small value types shared by several subsystems.
#pragma once

#include <cstdint>
#include <string>

#include "core/serialization/comm_params.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/field_list.h"
#include "core/base/types.h"

namespace ostravix {

QRV_ENUM(TMediaKind, uint8_t, mkVideo, mkAudio, mkMetadata);

// Kind of a message the server shows: information, warning, error.
QRV_ENUM(TTipoMensagemServidor, uint8_t, tmInformacao, tmAtencao, tmErro);

struct TPreset {
  QRV_RECORD(TPreset,
             QRV_F(ID),
             QRV_F(Descricao));
  int32_t ID = 0;
  String Descricao;
};

// A minimum and maximum, stored as the Integer parameters prefix + "Min" and prefix + "Max".
struct TScale {
  int32_t Min = 0;
  int32_t Max = 0;

  bool operator==(const TScale&) const = default;
  void SaveParams(TCommParams& params, std::string prefix) const;
  // A missing (or mistyped) parameter leaves its field unchanged.
  void ReadParams(TCommParams& params, std::string prefix);
};

}  // namespace ostravix

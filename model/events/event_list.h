// The events a server offers to its clients: a name, a type code, an identifier and a list
// of metadata texts per event.
//
// Event block: "NAM" String, "TYP" Integer, "IDE" String, "DTA" String (the metadata texts
// as one field string, core/serialization/field_strings.h). List block: "CO" Integer, then
// "REC0" ... "REC<CO-1>" Bytes (numbered from 0), each an event block.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/delimited_text.h"
#include "core/base/types.h"

namespace ostravix {

struct TEventMetadata {
  TStringArray Items;

  // The texts packed into one field string; empty texts are left out, so they do not come
  // back.
  String Serialize() const;
  void Deserialize(std::string_view Value);
};

struct TDadosEvento {
  String NomeEvento;
  int16_t TipoEvento = 0;
  String ID;
  TEventMetadata Metadata;

  // Empty bytes when building raised.
  TBytes Serialize() const;
  // "NAM", "IDE" and "DTA" (empty when absent), then "TYP", required: False when it is
  // absent or not an Integer, the fields read before it keeping their new values. The type
  // keeps the low 16 bits.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TListaEventos {
  std::vector<TDadosEvento> Eventos;

  void Clear() { Eventos.clear(); }
  // Empty bytes when building raised.
  TBytes Serialize() const;
  // Replaces the list. A "CO" below zero or above the block's parameter count gives False
  // and an empty list; otherwise the list takes "CO" entries (0 when absent), read in order
  // until one is missing or fails: that entry and those after it stay empty, and the result
  // is False.
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix

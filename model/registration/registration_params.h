// Parameter helpers shared by the registration codecs that write their own keys: object
// identifiers as their 16 stored bytes, and lists as one Bytes parameter.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>

#include "core/base/compression.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/quid.h"

namespace ostravix {

// Appends name as Bytes, the identifier's 16 stored bytes.
void WriteQUIDParam(TCommParams& params, std::string_view name, const TQUID& id);

// Clears id, then reads it from the Bytes parameter name. True only when the value is
// exactly 16 bytes; anything else (absent, mistyped, another length) leaves id all zero.
bool ReadQUIDParam(TCommParams& params, std::string_view name, TQUID& id);

// The required Integer name as a 1-byte enumeration: its low byte, as the writers store
// it (a value outside the enumeration has no name: EnumName gives the empty text). Raises
// EParamNotFound / EInvalidParamType.
template <class E>
E ReadEnumParam(TCommParams& params, std::string_view name) {
  static_assert(std::is_enum_v<E> && sizeof(E) == 1);
  return static_cast<E>(static_cast<uint8_t>(params.ReadIntegerParam(name)));
}

// As ReadEnumParam, answering false instead of raising; value is then unchanged.
template <class E>
bool LoadEnumParam(TCommParams& params, std::string_view name, E& value) {
  try {
    value = ReadEnumParam<E>(params, name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Appends name as Bytes holding the list's serialized block, zlib-compressed when
// compressed.
template <class List>
void WriteListParam(TCommParams& params, std::string_view name, const List& list, bool compressed) {
  params.CreateBytesParam(name, compressed ? CompressBytes(list.Serialize()) : list.Serialize());
}

// Loads list from the Bytes parameter name, inflated first when compressed; an absent or
// mistyped value, or one that does not inflate, loads an empty list. The list's answer,
// or false on an exception.
template <class List>
bool ReadListParam(TCommParams& params, std::string_view name, List& list, bool compressed) {
  try {
    const auto data = params.ReadBytesView(name, true);
    return compressed ? list.Deserialize(DecompressBytes(data)) : list.Deserialize(data);
  } catch (const std::exception&) {
    return false;
  }
}

// Appends "Data" as Bytes holding the record by its own codec (Serialize). An exception
// passes to the caller.
template <class R>
void WriteDataParam(TCommParams& params, const R& data) {
  params.CreateBytesParam("Data", data.Serialize());
}

// As WriteDataParam, answering false instead of raising.
template <class R>
bool SaveDataParam(TCommParams& params, const R& data) {
  try {
    WriteDataParam(params, data);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Loads the record by its own codec (Deserialize) from the Bytes "Data" (absent or
// mistyped: empty bytes). The record's answer, or false on an exception.
template <class R>
bool ReadDataParam(TCommParams& params, R& data) {
  try {
    return data.Deserialize(params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix

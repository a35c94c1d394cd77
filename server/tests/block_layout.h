// Test helper: the names and wire types of a block's parameters in order, as
// "ID:Integer Position:Bytes ...", so a test pins what a peer sees in one line.
#pragma once

#include <cstdint>
#include <span>

#include "core/serialization/comm_params.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

inline String BlockLayout(std::span<const uint8_t> bytes) {
  TCommParams block;
  if (!block.Deserialize(bytes.data(), bytes.size())) return "(no block)";
  String layout;
  for (int i = 0; i < block.GetCount(); ++i) {
    if (!layout.empty()) layout += ' ';
    layout += block.GetParam(i).Name;
    layout += ':';
    layout.append(field_detail::WireTypeName(block.GetParam(i).GetParamType()));
  }
  return layout;
}

}  // namespace ostravix

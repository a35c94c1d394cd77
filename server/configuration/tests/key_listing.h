// Test helper: a block's entries in order as "KEY:Type=value" for scalars and "KEY:Type" for
// bytes, so one line pins a record's keys, their order, their types and their values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "core/serialization/comm_params.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

inline String ScalarText(const TCommParam& param) {
  char text[32];
  switch (param.GetParamType()) {
    case ptInteger: return std::to_string(static_cast<const TCommParamInteger&>(param).Data);
    case ptCardinal: return std::to_string(static_cast<const TCommParamCardinal&>(param).Data);
    case ptDouble:
      std::snprintf(text, sizeof text, "%g", static_cast<const TCommParamDouble&>(param).Data);
      return text;
    case ptBoolean: return static_cast<const TCommParamBoolean&>(param).Data ? "True" : "False";
    case ptString: return "\"" + static_cast<const TCommParamString&>(param).Data + "\"";
    default: return {};
  }
}

inline String KeyListing(std::span<const uint8_t> bytes) {
  TCommParams block;
  if (!block.Deserialize(bytes.data(), bytes.size())) return "(no block)";
  String listing;
  for (int i = 0; i < block.GetCount(); ++i) {
    const TCommParam& param = block.GetParam(i);
    if (!listing.empty()) listing += ' ';
    listing += param.Name;
    listing += ':';
    listing.append(field_detail::WireTypeName(param.GetParamType()));
    if (param.GetParamType() != ptBytes) listing.append("=").append(ScalarText(param));
  }
  return listing;
}

}  // namespace ostravix

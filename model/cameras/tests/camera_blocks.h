// Test helpers: what a written camera block holds, read with the parameter block alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/serialization/comm_params.h"
#include "model/cameras/tests/camera_key_table.h"

namespace ostravix {

using KeyList = std::vector<std::pair<std::string, TCommParamType>>;

inline TCommParams ParseCameraBlock(std::span<const uint8_t> bytes) {
  TCommParams block;
  EXPECT_TRUE(block.Deserialize(bytes.data(), bytes.size())) << "not a parameter block";
  return block;
}

// The (name, type) of each parameter, in order.
inline KeyList KeysOf(std::span<const uint8_t> bytes) {
  const TCommParams block = ParseCameraBlock(bytes);
  KeyList keys;
  for (int i = 0; i < block.GetCount(); ++i) keys.emplace_back(block.GetParam(i).Name, block.GetParam(i).GetParamType());
  return keys;
}

// The rows of the key table whose key starts with prefix and that mode writes.
inline KeyList TableKeys(char mode, std::string_view prefix = {}) {
  KeyList keys;
  for (const CameraKeyRow& row : kCameraKeys) {
    if (row.WrittenIn(mode) && std::string_view(row.key).starts_with(prefix)) keys.emplace_back(row.key, row.type);
  }
  return keys;
}

inline std::string HexText(std::span<const uint8_t> bytes) {
  std::string text;
  char digits[3];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    text += digits;
  }
  return text;
}

// A value as the key table writes it.
inline std::string ValueText(TCommParams& block, const std::string& key) {
  const TCommParam* param = block.LocateParam(key);
  if (param == nullptr) return "<missing>";
  std::ostringstream text;
  switch (param->GetParamType()) {
    case ptInteger: text << block.ReadIntegerParam(key); break;
    case ptBoolean: text << (block.ReadBooleanParam(key) ? "True" : "False"); break;
    case ptString: text << block.ReadStringParam(key); break;
    case ptBytes: text << HexText(block.ReadBytesView(key)); break;
    case ptSingle: text << block.ReadSingleParam(key); break;
    case ptDouble: text << block.ReadDoubleParam(key); break;
    default: text << "<type " << static_cast<int>(param->GetParamType()) << ">"; break;
  }
  return text.str();
}

}  // namespace ostravix

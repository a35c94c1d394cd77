/*
 * Implements the out-of-line helpers the layout entries call: typed parameter lookups, bounded
 * array counts, element key names, rectangle block conversion and the combined reading of
 * new-format and old-format event actions.
 */
#include "server/configuration/configuration_layout.h"

#include "core/serialization/entry_count.h"
#include "core/serialization/record_serialization.h"
#include "server/configuration/analytics_configuration_common.h"

namespace ostravix::configuration_layout {

std::optional<std::span<const uint8_t>> FindBytes(TCommParams& params, std::string_view key) {
  const TCommParam* param = params.LocateParam(key);
  // A key of the wrong type counts as missing, so a Nested entry that is not required then reads
  // its defaults.
  if (param == nullptr || param->GetParamType() != ptBytes) return std::nullopt;
  return static_cast<const TCommParamBytes*>(param)->Data();
}

std::optional<int32_t> FindInteger(TCommParams& params, std::string_view key) {
  const TCommParam* param = params.LocateParam(key);
  if (param == nullptr || param->GetParamType() != ptInteger) return std::nullopt;
  return static_cast<const TCommParamInteger*>(param)->Data;
}

std::optional<int32_t> ReadElementCount(TCommParams& params, std::string_view key) {
  try {
    const int32_t count = ReadEntryCount(params, key, true, 0);
    // This is checked before any vector is resized, so an oversized count is noted and refused
    // without allocating for it.
    if (count > kMaxConfigurationEntries) {
      TOversizedArrayNote::Note(count);
      return std::nullopt;
    }
    return count;
  } catch (const EInvalidEntryCount&) {
    return std::nullopt;
  }
}

// For example, prefix "ZN" and index 2 give "ZN2".
std::string ElementKey(std::string_view prefix, size_t index) {
  std::string key(prefix);
  key += std::to_string(index);
  return key;
}

TBytes SerializeRect(const TRect& rect) { return TRecordSerialization<TRect>::Serialize(rect); }

bool DeserializeRect(TRect& rect, std::span<const uint8_t> data) {
  return TRecordSerialization<TRect>::Deserialize(rect, data);
}

bool ReadEventActions(TCommParams& params, TEventActions& actions) {
  const String oldFormat = params.ReadStringParam("AAC", true);
  const std::span<const uint8_t> newFormat = params.ReadBytesView("EAC", true);
  if (newFormat.empty() && oldFormat.empty()) return true;
  return actions.Deserialize(newFormat, oldFormat, true);
}

}  // namespace ostravix::configuration_layout

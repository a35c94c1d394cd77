/*
 * Turns the old field-string week schedule into a block of seven day Strings.
 */
#include "model/devices/week_schedule.h"

#include "core/base/compression.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/field_strings.h"

namespace ostravix {

TBytes ConvertLegacyWeekSchedule(std::string_view OldFormat, bool Decompress) {
  String text(OldFormat);
  if (Decompress) text = DecompressTextFromBase64(text);
  std::array<std::string_view, kWeekScheduleDays.size()> keys;
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = kWeekScheduleDays[i].LegacyKey;
  // One value per key, in key order, so days[i] belongs to kWeekScheduleDays[i]; an absent day
  // comes back empty.
  const std::vector<std::string_view> days = PackedListGetValues(text, keys);
  TCommParams block;
  for (size_t i = 0; i < keys.size(); ++i) block.CreateStringParam(kWeekScheduleDays[i].Name, days[i]);
  return block.ToBytes();
}

}  // namespace ostravix

#include "model/devices/week_schedule.h"

#include "core/base/compression.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/field_strings.h"

namespace ostravix {

TBytes ConvertLegacyWeekSchedule(std::string_view OldFormat, bool Decompress) {
  String text(OldFormat);
  if (Decompress) text = DecompressTextFromBase64(text);
  const TStringArray items = UnpackStringList(text);
  TCommParams block;
  for (const TWeekScheduleDay& day : kWeekScheduleDays) {
    block.CreateStringParam(day.Name, StringArrayGetValue(items, day.LegacyKey));
  }
  return block.ToBytes();
}

}  // namespace ostravix

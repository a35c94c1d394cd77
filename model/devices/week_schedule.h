// The week-schedule block that every event action carries, and the converter of the old
// schedule text into it.
//
// Block: seven String parameters, "Monday" ... "Sunday" in that order, each holding that
// day's schedule text. The old text is a field string (core/serialization/field_strings.h)
// of key-colon-value items with the day keys "SG", "TE", "QU", "QT", "SX", "SB", "DM"
// (Monday to Sunday). Day texts pass through unchanged in both forms.
#pragma once

#include <array>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

struct TWeekScheduleDay {
  std::string_view Name;       // key in the block
  std::string_view LegacyKey;  // key in the old text
};

inline constexpr std::array<TWeekScheduleDay, 7> kWeekScheduleDays{{
    {"Monday", "SG"},
    {"Tuesday", "TE"},
    {"Wednesday", "QU"},
    {"Thursday", "QT"},
    {"Friday", "SX"},
    {"Saturday", "SB"},
    {"Sunday", "DM"},
}};

// The block of OldFormat's days, all seven written even when empty; day keys are found
// ignoring case, the first item of a key wins. With Decompress the text is first taken from
// its compressed Base64 form (a text that fails to decompress is empty).
TBytes ConvertLegacyWeekSchedule(std::string_view OldFormat, bool Decompress);

}  // namespace ostravix

/*
 * Checks ConvertLegacyWeekSchedule: the block always holds seven days in Monday-to-Sunday order.
 * Day keys match ignoring case, with the first item winning, and compressed input is inflated
 * first.
 */
#include "model/devices/week_schedule.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/compression.h"
#include "core/serialization/field_strings.h"
#include "model/tests/week_schedule_block.h"

namespace ostravix {
namespace {

String Pack(std::vector<String> items) { return PackStringList(items); }

TEST(WeekScheduleTest, EmptyTextGivesSevenEmptyDaysInOrder) {
  EXPECT_EQ(ConvertLegacyWeekSchedule("", false), WeekScheduleBlock("", "", "", "", "", "", ""));
}

TEST(WeekScheduleTest, EachDayKeyFillsItsDayAndTextsPassUnchanged) {
  // The items run Sunday to Monday, yet the block comes out Monday first, so block order follows
  // the day table, not the text.
  const String text = Pack({"DM:7-23", "SB:6", "SX:5", "QT:4", "QU:3", "TE:2", "SG:08:00-18:00"});
  EXPECT_EQ(ConvertLegacyWeekSchedule(text, false), WeekScheduleBlock("08:00-18:00", "2", "3", "4", "5", "6", "7-23"));
}

TEST(WeekScheduleTest, KeysAreFoundIgnoringCaseAndTheFirstItemWins) {
  EXPECT_EQ(ConvertLegacyWeekSchedule(Pack({"sg:a", "SG:b", "Dm:c"}), false),
            WeekScheduleBlock("a", "", "", "", "", "", "c"));
}

TEST(WeekScheduleTest, CompressedTextIsDecompressedFirstAndAFailureGivesEmptyDays) {
  const String text = Pack({"SG:a", "DM:b"});
  EXPECT_EQ(ConvertLegacyWeekSchedule(CompressTextToBase64(text), true),
            WeekScheduleBlock("a", "", "", "", "", "", "b"));
  // Plain text passed as compressed fails to inflate and gives seven empty days.
  EXPECT_EQ(ConvertLegacyWeekSchedule(text, true), WeekScheduleBlock("", "", "", "", "", "", ""));
}

}  // namespace
}  // namespace ostravix

/*
 * Checks conversion between TDateTime values and dd/mm/yyyy and hh:mm:ss text: the whole-day part
 * maps to a date, negative or out-of-range values print as "-1", short years are read against the
 * current year, and bad text raises EConvertError naming the text.
 */
#include "core/base/date_text.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace ostravix;

namespace {

// localtime_r gives the local calendar year, the same year the two-digit-year window is centred
// on.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

TEST(DateTextTest, DatesRoundTripThroughText) {
  struct Case {
    double value;
    const char* text;
  };
  // Day numbers count from 30/12/1899, so 2 is 01/01/1900; the table also shows that 60 is
  // 28/02/1900 and 61 is 01/03/1900, so the conversion has no 29/02/1900.
  const Case cases[] = {
      {0, "30/12/1899"},       {2, "01/01/1900"},     {60, "28/02/1900"},   {61, "01/03/1900"},
      {36526, "01/01/2000"},   {36585, "29/02/2000"}, {45658, "01/01/2025"},
      {2958465, "31/12/9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateToText(TDateTime(c.value)), c.text);
    EXPECT_EQ(DateToText(TDateTime(c.value + 0.75)), c.text);  // the time of day is dropped
    EXPECT_EQ(TextToDate(c.text), TDateTime(c.value));
  }
}

// Any negative value, even -0.5, and a value too large for a date all print as the no-date marker.
TEST(DateTextTest, MinusOneStandsForNoDate) {
  EXPECT_EQ(DateToText(TDateTime(-1)), "-1");
  EXPECT_EQ(DateToText(TDateTime(-0.5)), "-1");
  EXPECT_EQ(TimeToText(TDateTime(-1)), "-1");
  EXPECT_EQ(TextToDate("-1"), TDateTime(-1));
  EXPECT_EQ(DateToText(TDateTime(1e300)), "-1");
}

// A two-digit year ten years ahead is read as a future year and one forty years back as a past
// year. Spaces around the parts and single-digit fields are accepted, and a day and month alone
// take the current year.
TEST(DateTextTest, ShortFormsUseTheCurrentYearAndItsWindow) {
  const int year = ThisYear();
  const int twoDigits = (year + 10) % 100;
  char text[16];
  std::snprintf(text, sizeof text, " 5/ 6/%02d ", twoDigits);
  EXPECT_EQ(DateToText(TextToDate(text)), "05/06/" + std::to_string(year + 10));
  std::snprintf(text, sizeof text, "5/6/%02d", (year - 40) % 100);
  EXPECT_EQ(DateToText(TextToDate(text)), "05/06/" + std::to_string(year - 40));
  EXPECT_EQ(DateToText(TextToDate("7/8")), "07/08/" + std::to_string(year));
}

// Each text fails for a different reason: an impossible day, month 13, day 0, the wrong separator,
// trailing characters, a fourth part or a five-digit year.
TEST(DateTextTest, InvalidTextsRaiseAConversionError) {
  for (const char* text : {"", "31/02/2020", "1/13/2020", "0/1/2020", "1-2-2020", "1/2/2020x", "a/b/c", "1/2/3/4",
                           "1/2/20200"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(TextToDate(text), EConvertError);
  }
  try {
    TextToDate("32/01/2020");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "'32/01/2020' is not a valid date");
  }
}

// Trace: 15.9994 s rounds to 15.999 s and prints as 15, while 15.9996 s rounds to 16.000 s and
// prints as 16.
TEST(DateTextTest, TimeOfDayRoundsToTheMillisecondThenCutsToSeconds) {
  EXPECT_EQ(TimeToText(TDateTime(0)), "00:00:00");
  EXPECT_EQ(TimeToText(TDateTime(45658.5)), "12:00:00");
  EXPECT_EQ(TimeToText(TDateTime((13 * 3600 + 14 * 60 + 15.9994) / 86400.0)), "13:14:15");
  EXPECT_EQ(TimeToText(TDateTime((13 * 3600 + 14 * 60 + 15.9996) / 86400.0)), "13:14:16");
  EXPECT_EQ(TimeToText(TDateTime(1 - 1e-10)), "00:00:00");  // rounds up to the next day
}

}  // namespace

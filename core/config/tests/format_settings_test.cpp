/*
 * Tests date formatting and decoding, and the process-wide short date format and decimal
 * separator. FormatDate is checked with runs of d, m and y in either case, quoted literals, and
 * three- or four-letter day and month names. TryEncodeDate and DecodeDate are checked against
 * invalid days and a known serial number. The settings tests hold TempRegistry and
 * ScopedLocalizationState for their duration, and reset the format or separator to empty before
 * ending, which returns it to the default.
 */
#include "core/config/format_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/config/config.h"
#include "core/base/date_text.h"
#include "core/tests/localization_state.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

// Builds a date for the cases. A date that does not exist is flagged by EXPECT, and the default
// TDateTime is returned anyway.
TDateTime Date(int year, int month, int day) {
  TDateTime value;
  EXPECT_TRUE(TryEncodeDate(year, month, day, value));
  return value;
}

TEST(FormatSettingsTest, FormatDateFillsDayMonthAndYear) {
  struct Case {
    const char* format;
    const char* text;
  };
  // One or two y's give a two-digit year and four or five give four digits. Quoted text is copied
  // without its quotes, and an unclosed quote runs to the end. Letters other than d, m and y, such
  // as "hh:nn", are copied as they are.
  const Case cases[] = {
      {"dd/mm/yyyy", "05/03/2009"}, {"d/m/yy", "5/3/09"},        {"DD.MM.YYYY", "05.03.2009"},
      {"yyyy-mm-dd", "2009-03-05"}, {"m/d/y", "3/5/09"},         {"ddd mmm yyyyy", "Thu Mar 2009"},
      {"'day' d", "day 5"},          {"\"dd\" dd", "dd 05"},      {"d 'unclosed", "5 unclosed"},
      {"", ""},                      {"hh:nn", "hh:nn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDate(c.format, Date(2009, 3, 5)), c.text);
  }
  // A serial of -1 gives empty text, while day 0 still formats in the next test.
  EXPECT_EQ(FormatDate("dd/mm/yyyy", TDateTime(-1)), "");
  EXPECT_EQ(FormatDate("dd/mm/yyyy", Date(2020, 7, 31)), "31/07/2020");
}

TEST(FormatSettingsTest, ThreeOrFourLettersNameTheDayAndTheMonth) {
  struct Case {
    TDateTime date;
    const char* format;
    const char* text;
  };
  // Three letters give the short day or month name, and four or more give the long name. The cases
  // span day 0 and the year 9999.
  const Case cases[] = {
      {Date(2020, 7, 31), "dd-mmm-yyyy", "31-Jul-2020"},
      {Date(2020, 7, 31), "dddd, d MMMM yyyy", "Friday, 31 July 2020"},
      {Date(2020, 7, 31), "mmmmm", "July"},  // longer runs are the long name too
      {Date(2009, 3, 5), "DDD dd/mm", "Thu 05/03"},
      {Date(1899, 12, 30), "ddd dddd mmm", "Sat Saturday Dec"},  // day 0
      {Date(2024, 1, 1), "dddd mmmm", "Monday January"},
      {Date(9999, 12, 31), "ddd mmm", "Fri Dec"},
      {Date(2024, 2, 25), "ddd", "Sun"},
      {Date(2024, 9, 3), "dddd mmm", "Tuesday Sep"},
      {Date(2024, 5, 1), "dddd mmmm", "Wednesday May"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDate(c.format, c.date), c.text);
  }
}

TEST(FormatSettingsTest, EncodeDateRefusesDaysThatDoNotExist) {
  // The value is preset to 7 so the test can check that each refused date leaves it unchanged.
  TDateTime value(7);
  EXPECT_FALSE(TryEncodeDate(2019, 2, 29, value));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, value));
  EXPECT_FALSE(TryEncodeDate(2020, 13, 1, value));
  EXPECT_EQ(value.Value, 7);
  // Serials count days from day 0, so 31 July 2020 is day 44043.
  EXPECT_EQ(Date(2020, 7, 31).Value, 44043);
  int y, m, d;
  // The .75 fraction is the time of day, and DecodeDate ignores it.
  ASSERT_TRUE(DecodeDate(TDateTime(44043.75), y, m, d));
  // Packs the date into one number for a single comparison: 2020 * 10000 + 7 * 100 + 31 =
  // 20200731.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20200731);
}

TEST(FormatSettingsTest, ShortDateFormatIsASettingWithTheDefaultLanguagesFormat) {
  TempRegistry registry;
  ScopedLocalizationState state;
  // With nothing stored, the short date format comes from the default language.
  LoadFormatSettings(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(GetShortDateFormat(), "dd/mm/yyyy");

  TConfig config;
  ASSERT_TRUE(config.Open("Software\\Quorvane\\Global\\Language", true));
  config.WriteString("ShortDateFormat", "yyyy-mm-dd");
  // Reloading the active language picks up the ShortDateFormat just written under the Language
  // key.
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(GetShortDateFormat(), "yyyy-mm-dd");
  EXPECT_EQ(FormatShortDate(Date(2020, 7, 31)), "2020-07-31");

  // An empty format is not kept and falls back to the default language's format.
  SetShortDateFormat("");
  EXPECT_EQ(GetShortDateFormat(), "dd/mm/yyyy");
}

TEST(FormatSettingsTest, DecimalSeparatorComesFromTheNamedLocaleElseAPoint) {
  EXPECT_EQ(LocaleDecimalSeparator("C"), ".");
  EXPECT_EQ(LocaleDecimalSeparator("POSIX"), ".");
  // A locale that is not installed gives a point instead of failing.
  EXPECT_EQ(LocaleDecimalSeparator("xx_NOWHERE.UTF-8"), ".");  // not installed
}

TEST(FormatSettingsTest, FixedNumbersUseTheProcessDecimalSeparatorNotTheCLocales) {
  SetDecimalSeparator(",");
  EXPECT_EQ(GetDecimalSeparator(), ",");
  // 12.34 rounded to one digit is 12.3, written with the process's comma.
  EXPECT_EQ(FormatFloatFixed(12.34, 1), "12,3");
  EXPECT_EQ(FormatFloatFixed(-0.25, 2), "-0,25");
  EXPECT_EQ(FormatFloatFixed(7, 0), "7");
  // Reading a number elsewhere is untouched by the process's separator.
  EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);

  SetDecimalSeparator("");
  // An empty separator falls back to whatever LocaleDecimalSeparator gives for an empty locale
  // name.
  EXPECT_EQ(GetDecimalSeparator(), LocaleDecimalSeparator(""));
  SetDecimalSeparator(".");
  EXPECT_EQ(FormatFloatFixed(12.34, 1), "12.3");
  // Resets the separator so later tests in the process see the default.
  SetDecimalSeparator("");
}

}  // namespace
}  // namespace ostravix

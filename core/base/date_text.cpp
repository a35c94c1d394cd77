/*
 * Converts date values to and from day/month/year and hour/minute/second text; a value is whole
 * days from the origin kDaysTo1899 marks, with the time as a fraction. Formatting splits a value
 * into days and rounded milliseconds, then turns the days, shifted to a count from 0001-01-01,
 * into a calendar date. Parsing reads numbers through DateScanner, lets ScanDate check that the
 * day exists, then counts back. CurrentYear supplies a missing year and anchors the two-digit
 * window.
 */
#include "core/base/date_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace ostravix {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// Days from 0001-01-01 (proleptic Gregorian) to 1899-12-30, the day count's origin.
constexpr int64_t kDaysTo1899 = 693'593;

struct Date {
  int Year, Month, Day;
};

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must be 1 to 12; both validators test it before this call, relying on && to
  // short-circuit.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 0001-01-01 and back (civil calendar, proleptic Gregorian).
int64_t DaysFromCivil(Date d) {
  // Example: 0001-03-01 gives y = 0, then 31 + 28 for January and February, so 59.
  const int64_t y = d.Year - 1;
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < d.Month; ++m) days += DaysInMonth(d.Year, m);
  return days + d.Day - 1;
}

Date CivilFromDays(int64_t days) {
  // Shift to 0000-03-01 based eras (Howard Hinnant's algorithm).
  const int64_t z = days + 306;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), m, d};
}

// The value as whole days and milliseconds into the day, rounded to the millisecond.
void Split(double value, int64_t& days, int64_t& ms) {
  // Example: 1.75 gives day 1 and 64,800,000 ms; a fraction just under 1 can round to a full day,
  // which is carried into days below.
  days = static_cast<int64_t>(std::floor(value));
  ms = std::llround((value - static_cast<double>(days)) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ++days;
    ms -= kMsPerDay;
  }
}

// Negative (and NaN) values stand for no date; so do values past 9999-12-31, which no
// date text can hold.
bool IsNoDate(TDateTime value) { return !(value.Value >= 0) || value.Value >= 2'958'466; }

// The current year in local time, read fresh on each call.
int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

class DateScanner {
public:
  explicit DateScanner(std::string_view text) : text_(text) {}

  // Digits after optional blanks; their count in digits.
  bool Number(int& value, int& digits) {
    Blanks();
    value = 0;
    digits = 0;
    // At most four digits per number, so a longer run leaves its rest to fail the next Separator
    // or AtEnd check.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && digits < 4) {
      value = value * 10 + (text_[pos_++] - '0');
      ++digits;
    }
    return digits > 0;
  }
  bool Separator() {
    Blanks();
    if (pos_ >= text_.size() || text_[pos_] != '/') return false;
    ++pos_;
    return true;
  }
  bool AtEnd() {
    Blanks();
    return pos_ == text_.size();
  }

private:
  void Blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

// Adds the century of windowStart and moves a year that lands before it 100 ahead; with a window
// start of 1974, 74 stays 1974 and 73 becomes 2073.
int WindowedYear(int twoDigitYear) {
  const int windowStart = CurrentYear() - 50;
  int year = twoDigitYear + windowStart / 100 * 100;
  if (year < windowStart) year += 100;
  return year;
}

bool ScanDate(std::string_view text, Date& date) {
  DateScanner s(text);
  int digits;
  if (!s.Number(date.Day, digits) || !s.Separator() || !s.Number(date.Month, digits)) return false;
  if (s.AtEnd()) {
    date.Year = CurrentYear();
  } else {
    if (!s.Separator() || !s.Number(date.Year, digits) || !s.AtEnd()) return false;
    // digits counts only the year's digits, so "05" is windowed but "0005" stays year 5.
    if (digits <= 2) date.Year = WindowedYear(date.Year);
  }
  // The checks run left to right, so DaysInMonth only sees a valid month, and 29/02 passes only in
  // a leap year.
  return date.Year >= 1 && date.Year <= 9999 && date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
         date.Day <= DaysInMonth(date.Year, date.Month);
}

}  // namespace

String DateToText(TDateTime value) {
  if (IsNoDate(value)) return "-1";
  int64_t days;
  int64_t ms;
  Split(value.Value, days, ms);
  const Date d = CivilFromDays(days + kDaysTo1899);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.Day, d.Month, d.Year);
  return buf;
}

TDateTime TextToDate(std::string_view text) {
  // -1 is matched as exact text before scanning; any other leading '-' fails the scan, since it
  // reads only digits.
  if (text == "-1") return TDateTime(-1);
  Date date{};
  if (!ScanDate(text, date)) throw EConvertError("'" + String(text) + "' is not a valid date");
  return TDateTime(static_cast<double>(DaysFromCivil(date) - kDaysTo1899));
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& value) {
  const bool valid = Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 &&
                     Day <= DaysInMonth(Year, Month);
  if (!valid) return false;
  value = TDateTime(static_cast<double>(DaysFromCivil({Year, Month, Day}) - kDaysTo1899));
  return true;
}

bool DecodeDate(TDateTime value, int& Year, int& Month, int& Day) {
  int dayOfWeek;
  return DecodeDateFully(value, Year, Month, Day, dayOfWeek);
}

bool DecodeDateFully(TDateTime value, int& Year, int& Month, int& Day, int& DayOfWeek) {
  if (IsNoDate(value)) return false;
  int64_t days;
  int64_t ms;
  Split(value.Value, days, ms);
  const Date d = CivilFromDays(days + kDaysTo1899);
  Year = d.Year;
  Month = d.Month;
  Day = d.Day;
  // 0001-01-01 was a Monday.
  DayOfWeek = static_cast<int>((days + kDaysTo1899 + 1) % 7) + 1;
  return true;
}

TDateTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm_gmtoff shifts the UTC seconds to local wall-clock seconds before they become days; 86,400
  // seconds past the epoch gives 25570.
  const double seconds = double(now.tv_sec) + double(local.tm_gmtoff) + double(now.tv_nsec) / 1e9;
  constexpr double kUnixEpochDays = 25569.0;  // 1 January 1970
  return TDateTime(kUnixEpochDays + seconds / 86400.0);
}

String TimeToText(TDateTime value) {
  if (IsNoDate(value)) return "-1";
  int64_t days;
  int64_t ms;
  Split(value.Value, days, ms);
  // Milliseconds are cut, not rounded, to seconds: 3,723,999 ms gives 01:02:03.
  const int64_t seconds = ms / 1000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

}  // namespace ostravix

// Dates and times as the "dd/mm/yyyy" and "hh:mm:ss" texts that records and registry
// values carry; -1 stands for "no date" both ways.
#pragma once

#include <string_view>

#include "core/base/exceptions.h"
#include "core/base/types.h"

namespace ostravix {

// Raised by TextToDate for a text that is not a date.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// "dd/mm/yyyy" of the date part; "-1" for a negative value (or one past the year 9999).
String DateToText(TDateTime value);

// "-1" gives -1. Otherwise day/month/year with "/" between and blanks allowed around the
// numbers; a year of one or two digits falls in the 50-year window around the current year
// (from 50 years back to 49 ahead), and without a year the current one is taken. Raises
// EConvertError "'<text>' is not a valid date" for anything else.
TDateTime TextToDate(std::string_view text);

// The date value of a day of the proleptic Gregorian calendar (years 1 to 9999); false, and
// value unchanged, for a day that does not exist.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& value);
// The day of the date part; false for a value that stands for no date (see DateToText).
bool DecodeDate(TDateTime value, int& Year, int& Month, int& Day);
// As DecodeDate, with the day of the week: 1 for Sunday to 7 for Saturday.
bool DecodeDateFully(TDateTime value, int& Year, int& Month, int& Day, int& DayOfWeek);

// The local date and time now.
TDateTime Now();

// "hh:mm:ss" of the time of day (rounded to the millisecond, then cut to seconds); "-1" for
// a negative value (or one past the year 9999).
String TimeToText(TDateTime value);

}  // namespace ostravix

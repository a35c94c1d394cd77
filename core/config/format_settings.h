// The process's regional formats. The original platform took the short-date format from the
// machine's regional settings; here it is a setting of its own, whose default is the
// default language's "dd/mm/yyyy". The decimal separator of the default number format is
// the one of the locale the environment names for numbers.
#pragma once

#include <string_view>

#include "core/base/types.h"
#include "platform/registry.h"

namespace ostravix {

inline constexpr std::string_view kDefaultShortDateFormat = "dd/mm/yyyy";

// The process's short-date format; thread-safe.
String GetShortDateFormat();
// An empty format restores the default.
void SetShortDateFormat(std::string_view Format);

// The decimal separator of the process's default number format: the one of the locale that
// the environment names for numbers (LC_ALL, else LC_NUMERIC, else LANG), read on first
// use; "." when no such locale is installed. The C library's global locale is never
// switched (it stays "C"), so number parsing elsewhere keeps ".". Thread-safe.
String GetDecimalSeparator();
// Replaces the separator for the process; empty restores the environment's.
void SetDecimalSeparator(std::string_view Separator);
// The decimal separator of the named locale ("" names the environment's); "." when the
// locale is not installed.
String LocaleDecimalSeparator(const char* LocaleName);

// Value with Digits decimals (printf's "%.*f", Digits within 0 to 20) and the process's decimal separator.
String FormatFloatFixed(double Value, int Digits);

// Reads the short-date format from "Software\Quorvane\Global" section "Language" value
// "ShortDateFormat" under RootKey (absent: the default) into the process's setting.
void LoadFormatSettings(HKEY RootKey);

// The date part of Value in Format: d and dd stand for the day, m and mm for the month
// (without and with a leading zero), ddd and dddd for the day's short and long name ("Fri",
// "Friday"), mmm and mmmm or longer for the month's ("Jul", "July"), yy for the year's last
// two digits and yyy or longer for the full year; letters compare without case, text in
// single or double quotes is copied without its quotes, and any other character is copied
// as it is. Empty for a value that stands for no date.
//
// The names are English, whatever language is active: they belong to the regional format,
// as the format itself does, not to the translated texts, and the format's own default names
// are English.
String FormatDate(std::string_view Format, TDateTime Value);

// Value in the process's short-date format.
String FormatShortDate(TDateTime Value);

}  // namespace ostravix

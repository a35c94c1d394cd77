#include "core/config/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>

#include "core/config/config.h"
#include "core/base/date_text.h"
#include "core/base/text_compare.h"

namespace ostravix {
namespace {

std::mutex& FormatLock() {
  static std::mutex lock;
  return lock;
}

String& ShortDateFormat() {
  static String format(kDefaultShortDateFormat);
  return format;
}

// Unset until first asked for or set.
std::optional<String>& DecimalSeparator() {
  static std::optional<String> separator;
  return separator;
}

// The length of the run of letter c (either case) starting at format[i].
size_t RunLength(std::string_view format, size_t i, char c) {
  size_t n = 0;
  while (i + n < format.size() && AsciiLower(format[i + n]) == c) ++n;
  return n;
}

void AppendNumber(String& out, int value, int minDigits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", minDigits, value);
  out += buf;
}

constexpr const char* kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
// From Sunday, as DecodeDateFully counts.
constexpr const char* kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A run of n "d": the day's number (one or two digits), then its short and long name.
void AppendDay(String& out, size_t n, int day, int dayOfWeek) {
  if (n == 3) {
    out += kShortDayNames[dayOfWeek - 1];
  } else if (n == 4) {
    out += kLongDayNames[dayOfWeek - 1];
  } else {
    AppendNumber(out, day, n >= 2 ? 2 : 1);
  }
}

// A run of n "m": the month's number (one or two digits), its short name, or its long name.
void AppendMonth(String& out, size_t n, int month) {
  if (n >= 4) {
    out += kLongMonthNames[month - 1];
  } else if (n == 3) {
    out += kShortMonthNames[month - 1];
  } else {
    AppendNumber(out, month, static_cast<int>(n));
  }
}

}  // namespace

String GetShortDateFormat() {
  std::lock_guard<std::mutex> guard(FormatLock());
  return ShortDateFormat();
}

void SetShortDateFormat(std::string_view Format) {
  std::lock_guard<std::mutex> guard(FormatLock());
  ShortDateFormat() = Format.empty() ? String(kDefaultShortDateFormat) : String(Format);
}

String GetDecimalSeparator() {
  std::lock_guard<std::mutex> guard(FormatLock());
  std::optional<String>& separator = DecimalSeparator();
  if (!separator) separator = LocaleDecimalSeparator("");
  return *separator;
}

void SetDecimalSeparator(std::string_view Separator) {
  std::lock_guard<std::mutex> guard(FormatLock());
  DecimalSeparator() = Separator.empty() ? LocaleDecimalSeparator("") : String(Separator);
}

String LocaleDecimalSeparator(const char* LocaleName) {
  // A locale object of its own: asking it leaves the process's locale alone.
  locale_t locale = newlocale(LC_NUMERIC_MASK, LocaleName, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return ".";
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  String separator = radix != nullptr && radix[0] != '\0' ? String(radix) : String(".");
  freelocale(locale);
  return separator;
}

String FormatFloatFixed(double Value, int Digits) {
  // to_chars gives what "%.*f" gives in the C locale, several times faster: the engines
  // format each tracked object's properties on every frame.
  char buf[384];  // the widest double with up to 20 decimals fits
  const auto result =
      std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, std::clamp(Digits, 0, 20));
  String out(buf, result.ptr);
  const size_t point = out.find('.');
  if (point != String::npos) out.replace(point, 1, GetDecimalSeparator());
  return out;
}

void LoadFormatSettings(HKEY RootKey) {
  TConfig config;
  config.SetRootKey(RootKey);
  config.Open("Software\\Quorvane\\Global", true);
  config.OpenSection("Language", true);
  SetShortDateFormat(config.ReadString("ShortDateFormat", String(kDefaultShortDateFormat)));
}

String FormatDate(std::string_view Format, TDateTime Value) {
  int year, month, day, dayOfWeek;
  if (!DecodeDateFully(Value, year, month, day, dayOfWeek)) return {};
  String out;
  for (size_t i = 0; i < Format.size();) {
    const char c = AsciiLower(Format[i]);
    if (c == 'd' || c == 'm' || c == 'y') {
      const size_t n = RunLength(Format, i, c);
      if (c == 'd') AppendDay(out, n, day, dayOfWeek);
      if (c == 'm') AppendMonth(out, n, month);
      if (c == 'y') AppendNumber(out, n >= 3 ? year : year % 100, n >= 3 ? 4 : 2);
      i += n;
    } else if (c == '\'' || c == '"') {
      const size_t close = Format.find(Format[i], i + 1);
      const size_t end = close == std::string_view::npos ? Format.size() : close;
      out.append(Format.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      out += Format[i++];
    }
  }
  return out;
}

String FormatShortDate(TDateTime Value) { return FormatDate(GetShortDateFormat(), Value); }

}  // namespace ostravix

#include "core/config/format_settings.h"

#include <cstdio>
#include <mutex>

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

}  // namespace

String GetShortDateFormat() {
  std::lock_guard<std::mutex> guard(FormatLock());
  return ShortDateFormat();
}

void SetShortDateFormat(std::string_view Format) {
  std::lock_guard<std::mutex> guard(FormatLock());
  ShortDateFormat() = Format.empty() ? String(kDefaultShortDateFormat) : String(Format);
}

void LoadFormatSettings(HKEY RootKey) {
  TConfig config;
  config.SetRootKey(RootKey);
  config.Open("Software\\Quorvane\\Global", true);
  config.OpenSection("Language", true);
  SetShortDateFormat(config.ReadString("ShortDateFormat", String(kDefaultShortDateFormat)));
}

String FormatDate(std::string_view Format, TDateTime Value) {
  int year, month, day;
  if (!DecodeDate(Value, year, month, day)) return {};
  String out;
  for (size_t i = 0; i < Format.size();) {
    const char c = AsciiLower(Format[i]);
    if (c == 'd' || c == 'm' || c == 'y') {
      const size_t n = RunLength(Format, i, c);
      if (c == 'd') AppendNumber(out, day, n >= 2 ? 2 : 1);
      if (c == 'm') AppendNumber(out, month, n >= 2 ? 2 : 1);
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

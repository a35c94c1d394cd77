/*
 * Reads and writes the hive text format and keeps the in-memory key tree. ParseHive walks the text
 * with LineReader: bracketed headers open keys through OpenHeaderKey, value lines, joined across
 * trailing backslashes, are parsed into the current key, and every line it cannot place is kept
 * verbatim, either in the preamble or as RegUnreadLines placed before a value index. FormatHive
 * writes the tree back, and FormatSection merges kept lines with values at their recorded places,
 * so unread lines survive a parse and a format. Names compare ASCII case-insensitively, and RegKey
 * methods keep the name indexes and kept-line places in step with the value and subkey vectors.
 */
#include "platform/registry_hive.h"

#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstdio>

namespace ostravix {
namespace {

// Only ASCII letters are folded; bytes of 0x80 and above compare exactly.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameRegName(s.substr(0, prefix.size()), prefix);
}

// CR counts as blank, so lines of a CRLF file trim like LF lines.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The value of a hexadecimal digit in either case, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = FoldAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// 1 to maxDigits hexadecimal digits, nothing else.
bool ParseHexNumber(std::string_view s, size_t maxDigits, uint32_t& value) {
  // The digit limit prevents overflow: 8 digits fill a uint32_t exactly.
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = value << 4 | uint32_t(d);
  }
  return true;
}

// Standard UTF-8, e.g. U+00E9 gives C3 A9. Callers pass at most U+10FFFF, since NextCodePoint and
// the UTF-16 decoder keep to it.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | cp >> 6);
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12);
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18);
    out += char(0x80 | (cp >> 12 & 0x3F));
    out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Decodes one code point at s[i], advancing i; an ill-formed byte gives U+FFFD.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b0 = uint8_t(s[i++]);
  if (b0 < 0x80) return b0;
  // Continuation bytes and C0/C1 as a first byte are refused; after a failure i has moved only one
  // byte, so decoding resumes at the next byte.
  const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 ? 1 : -1;
  if (extra < 0 || b0 > 0xF4 || i + extra > s.size()) return 0xFFFD;
  // Keeps the lead byte's payload bits: 0x1F for one extra byte, 0x0F for two, 0x07 for three.
  uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto b = uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (b & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, values beyond U+10FFFF and surrogates, e.g. E0 80 80 decodes to 0,
  // which is below 0x800.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  // i skips the continuation bytes only on success.
  i += size_t(extra);
  return cp;
}

// UTF-16LE with a terminating zero unit, as the original platform stores strings.
std::string Utf8ToUtf16Le(std::string_view s) {
  std::string out;
  const auto unit = [&](uint32_t u) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = NextCodePoint(s, i);
    if (cp >= 0x10000) {
      // A code point above the BMP becomes a surrogate pair, e.g. U+1F600 gives D83D DE00.
      unit(0xD800 | (cp - 0x10000) >> 10);
      unit(0xDC00 | ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  // Terminating zero unit, always appended.
  unit(0);
  return out;
}

// Trailing zero units (the terminator) are dropped; a lone surrogate gives U+FFFD.
bool Utf16LeToUtf8(std::string_view bytes, std::string& out) {
  // An odd byte count is not UTF-16 and fails.
  if (bytes.size() % 2 != 0) return false;
  std::vector<uint32_t> units;
  for (size_t i = 0; i < bytes.size(); i += 2) units.push_back(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  while (!units.empty() && units.back() == 0) units.pop_back();
  out.clear();
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one combines; i skips the low unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return true;
}

// ---- Writing ----

// Text that fits between quotes on one line: no control character but the tab.
bool Quotable(std::string_view s) {
  // Control characters other than the tab would break the one-line quoted form.
  return std::none_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x20 && c != '\t'; });
}

// Only backslash and quote are escaped, e.g. a"b becomes "a\"b".
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// Bytes as two-digit lower-case hex separated by commas, e.g. "01,ff"; no bytes give an empty
// string.
std::string HexList(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", unsigned(uint8_t(bytes[i])));
    out += buf;
  }
  return out;
}

std::string FormatData(const RegValue& v) {
  char buf[32];
  switch (v.Type) {
    case RegValueType::String:
      // A string with control characters goes out as UTF-16LE hex(1) so the line stays whole; an
      // ExpandString is always written as hex(2).
      if (Quotable(v.Data)) return Quote(v.Data);
      return "hex(1):" + HexList(Utf8ToUtf16Le(v.Data));
    case RegValueType::ExpandString:
      return "hex(2):" + HexList(Utf8ToUtf16Le(v.Data));
    case RegValueType::Binary:
      return "hex:" + HexList(v.Data);
    case RegValueType::DWord:
      // A DWord of any size but 4 falls through to the generic hex form, which keeps its bytes.
      if (v.Data.size() == 4) {
        const auto b = [&](int i) { return uint32_t(uint8_t(v.Data[size_t(i)])); };
        std::snprintf(buf, sizeof buf, "dword:%08x", b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
        return buf;
      }
      break;
    default:
      break;
  }
  // Any other type is written with its number in hex, e.g. type 7 gives "hex(7):".
  std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(v.Type));
  return buf + HexList(v.Data);
}

std::string FormatValue(const RegValue& v) {
  // The unnamed value is written as "@".
  return (v.Name.empty() ? std::string("@") : Quote(v.Name)) + "=" + FormatData(v) + "\n";
}

// Whether kept lines end in a backslash, and so would run on into what follows them.
bool RunsOn(std::string_view lines) {
  // Only the last line of the kept text counts: text ending "a\" followed by a newline runs on.
  if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
  const size_t start = lines.rfind('\n');
  const std::string_view last = Trim(start == std::string_view::npos ? lines : lines.substr(start + 1));
  return !last.empty() && last.back() == '\\';
}

// The values of a key with its unread lines where they stood. A blank line ends kept lines
// that would run on into a line after them in the section; a header is always preceded by
// a blank line.
void FormatSection(std::string& out, const RegKey& key) {
  const size_t count = key.Values.size();
  const auto place = [count](const RegUnreadLines* u) {
    // Kept lines placed beyond the current values, e.g. after values were deleted, are clamped to
    // the end of the values; kAtEnd stays last.
    return u->Before == RegUnreadLines::kAtEnd ? u->Before : std::min(u->Before, count);
  };
  std::vector<const RegUnreadLines*> unread;
  for (const RegUnreadLines& u : key.Unread) unread.push_back(&u);
  // Stable, so kept lines with the same place keep their order.
  std::stable_sort(unread.begin(), unread.end(), [&](auto* a, auto* b) { return place(a) < place(b); });
  bool runsOn = false;
  const auto line = [&](std::string_view text) {
    // Kept text ending in a backslash gets a blank line before the next line, so the parser does
    // not join them.
    if (runsOn) out += '\n';
    out += text;
    runsOn = false;
  };
  size_t next = 0;
  const auto unreadUpTo = [&](size_t at) {
    for (; next < unread.size() && place(unread[next]) <= at; ++next) {
      line(unread[next]->Text);
      // Set after line(), which clears the flag, so only the text just written decides.
      runsOn = RunsOn(unread[next]->Text);
    }
  };
  for (size_t i = 0; i < count; ++i) {
    unreadUpTo(i);
    line(FormatValue(key.Values[i]));
  }
  // Writes the lines placed at the end of the values and any placed at kAtEnd.
  unreadUpTo(RegUnreadLines::kAtEnd);
}

// path holds the key's path; it is extended for each subkey and cut back again, so a deep
// tree costs one path, not one per level.
void FormatKey(std::string& out, const RegKey& key, std::string& path) {
  // The leading newline gives each header its blank line, which also ends run-on kept text of the
  // section before.
  out += "\n[" + path + "]\n";
  FormatSection(out, key);
  for (const RegKey& sub : key.SubKeys) {
    const size_t length = path.size();
    // A backslash is added only between names, never before the first.
    if (length) path += '\\';
    path += sub.Name;
    FormatKey(out, sub, path);
    path.resize(length);
  }
}

// ---- Reading ----

// A quoted text starting at s[pos] ('"'); pos ends after the closing quote.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  out.clear();
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (++pos == s.size() || (s[pos] != '\\' && s[pos] != '"')) return false;
      c = s[pos];
    } else if (uint8_t(c) < 0x20 && c != '\t') {
      return false;  // a stray CR inside a line; the writer never puts one there
    }
    out += c;
  }
  // No closing quote before the end of the line fails.
  return false;
}

bool ParseHexList(std::string_view s, std::string& out) {
  out.clear();
  s = Trim(s);
  // An empty list is valid and gives empty data.
  if (s.empty()) return true;
  for (;;) {
    const size_t comma = s.find(',');
    uint32_t byte;
    // Each item is one or two hex digits with optional blanks: "0a, ff" gives 0A FF. A trailing
    // comma leaves an empty item and fails.
    if (!ParseHexNumber(Trim(s.substr(0, comma)), 2, byte)) return false;
    out += char(byte);
    if (comma == std::string_view::npos) return true;
    s.remove_prefix(comma + 1);
  }
}

bool ParseData(std::string_view data, RegValue& v) {
  if (!data.empty() && data.front() == '"') {
    size_t pos = 0;
    v.Type = RegValueType::String;
    // Anything but blanks after the closing quote fails the line.
    return ParseQuoted(data, pos, v.Data) && Trim(data.substr(pos)).empty();
  }
  uint32_t number;
  if (StartsWithNoCase(data, "dword:")) {
    // Up to 8 hex digits, e.g. "dword:1" is valid; the number is stored little-endian as in
    // ReadInteger.
    if (!ParseHexNumber(Trim(data.substr(6)), 8, number)) return false;
    v.Type = RegValueType::DWord;
    v.Data = {char(number), char(number >> 8), char(number >> 16), char(number >> 24)};
    return true;
  }
  if (StartsWithNoCase(data, "hex:")) {
    v.Type = RegValueType::Binary;
    return ParseHexList(data.substr(4), v.Data);
  }
  if (!StartsWithNoCase(data, "hex(")) return false;
  const size_t close = data.find("):");
  // The type number is 1 to 8 hex digits, e.g. "hex(7):00" gives type 7 and one zero byte.
  if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), 8, number)) return false;
  v.Type = RegValueType(number);
  if (!ParseHexList(data.substr(close + 2), v.Data)) return false;
  if (v.Type == RegValueType::String || v.Type == RegValueType::ExpandString) {
    // Copied because Utf16LeToUtf8 clears its output, which is v.Data, before reading the input.
    const std::string bytes = v.Data;
    return Utf16LeToUtf8(bytes, v.Data);
  }
  return true;
}

bool ParseValueLine(std::string_view line, RegValue& v) {
  size_t pos = 0;
  // The caller passes a non-empty trimmed line; "@" names the unnamed value.
  if (line.front() == '@') {
    v.Name.clear();
    pos = 1;
  } else if (!ParseQuoted(line, pos, v.Name) || !IsValidValueName(v.Name)) {
    return false;
  }
  const std::string_view rest = Trim(line.substr(pos));
  return !rest.empty() && rest.front() == '=' && ParseData(Trim(rest.substr(1)), v);
}

enum class PathCheck { Valid, BadName, TooDeep };

PathCheck CheckKeyPath(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  // One leading backslash is allowed and dropped.
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  // The empty path is the root: valid, with no names.
  if (path.empty()) return PathCheck::Valid;
  for (;;) {
    const size_t sep = path.find('\\');
    const std::string_view name = path.substr(0, sep);
    // An empty segment, from a doubled or trailing backslash, is a bad name.
    if (!IsValidKeyName(name)) return PathCheck::BadName;
    // Tested before adding, so kMaxRegKeyDepth names are valid and one more is TooDeep.
    if (names.size() == kMaxRegKeyDepth) return PathCheck::TooDeep;
    names.emplace_back(name);
    if (sep == std::string_view::npos) return PathCheck::Valid;
    path.remove_prefix(sep + 1);
  }
}

// The key a header names, created when missing; nullptr (and why) when it is refused.
RegKey* OpenHeaderKey(RegKey& root, std::string_view line, std::string_view hiveName, RegBadLine::Fault& why) {
  // Every refusal is Unreadable unless the depth is at fault.
  why = RegBadLine::Unreadable;
  // The line is trimmed and starts with '['; it must also end with ']'.
  if (line.back() != ']') return nullptr;
  std::string_view path = line.substr(1, line.size() - 2);
  // A leading hive name is stripped, regardless of case, only as a whole first component:
  // "HKEY_CURRENT_USER\Software" loses it, "HKEY_CURRENT_USERX" keeps it.
  if (StartsWithNoCase(path, hiveName) && (path.size() == hiveName.size() || path[hiveName.size()] == '\\'))
    path.remove_prefix(std::min(path.size(), hiveName.size() + 1));
  std::vector<std::string> names;
  const PathCheck check = CheckKeyPath(path, names);
  if (check != PathCheck::Valid) {
    if (check == PathCheck::TooDeep) why = RegBadLine::TooDeep;
    return nullptr;
  }
  RegKey* key = &root;
  // A header creates every missing key on its path.
  for (const std::string& name : names) key = &key->SubKey(name);
  return key;
}

// The text form line by line: each line as read (without its '\n') and trimmed.
class LineReader {
public:
  explicit LineReader(std::string_view text) : text_(text) {}

  struct Line {
    std::string_view raw, trimmed;
  };
  bool Next(Line& line) {
    if (!Peek(line)) return false;
    // min covers a last line with no '\n' after it.
    text_.remove_prefix(std::min(text_.size(), line.raw.size() + 1));
    ++number_;
    return true;
  }
  // Does not advance, so the value-joining loop can leave a header or blank line to the main loop.
  bool Peek(Line& line) const {
    if (text_.empty()) return false;
    line.raw = text_.substr(0, text_.find('\n'));
    line.trimmed = Trim(line.raw);
    return true;
  }
  // The 1-based number of the line Next returned last.
  size_t Number() const { return number_; }

private:
  std::string_view text_;
  size_t number_ = 0;
};

// The opening comment the store writes itself; it is written anew, not kept.
constexpr std::string_view kOwnCommentStart = "; Ostravix registry hive ";

}  // namespace

bool SameRegName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// Not empty, with no backslash, since the backslash separates path names, and writable between
// quotes.
bool IsValidKeyName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos && Quotable(name);
}

// An empty name is valid: it is the unnamed value.
bool IsValidValueName(std::string_view name) { return Quotable(name); }

bool SplitKeyPath(std::string_view path, std::vector<std::string>& names) {
  return CheckKeyPath(path, names) == PathCheck::Valid;
}

void RegNameIndex::Clear() {
  positions_.clear();
  covered_ = 0;
}

size_t RegNameIndex::Lookup(std::string_view name, size_t itemCount) const {
  // npos when the name is absent, and also when the index is empty or covers more items than
  // itemCount.
  if (positions_.empty() || covered_ > itemCount) return std::string::npos;
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  const auto found = positions_.find(folded);
  return found == positions_.end() ? std::string::npos : found->second;
}

void RegNameIndex::Add(std::string_view name, size_t position) {
  // Names are stored folded, so lookups with any ASCII case find the same entry.
  std::string folded(name);
  for (char& c : folded) c = FoldAscii(c);
  positions_.emplace(std::move(folded), position);
}

RegKey* RegKey::FindSubKey(std::string_view name) {
  return const_cast<RegKey*>(subKeyIndex_.Find(SubKeys, name));
}

const RegKey* RegKey::FindSubKey(std::string_view name) const { return subKeyIndex_.Find(SubKeys, name); }

// An existing key is returned whatever the case of name and keeps its stored spelling; otherwise
// name is appended as given.
RegKey& RegKey::SubKey(std::string_view name) {
  if (RegKey* k = FindSubKey(name)) return *k;
  SubKeys.emplace_back(std::string(name));
  // emplace_back may reallocate, so pointers and references to sibling subkeys taken earlier are
  // no longer valid.
  subKeyIndex_.Update(SubKeys);
  return SubKeys.back();
}

bool RegKey::DeleteSubKey(std::string_view name) {
  // Every subkey whose name matches regardless of case is removed; the index is rebuilt because
  // positions shift.
  if (!std::erase_if(SubKeys, [&](const RegKey& k) { return SameRegName(k.Name, name); })) return false;
  subKeyIndex_.Clear();
  subKeyIndex_.Update(SubKeys);
  return true;
}

const RegValue* RegKey::FindValue(std::string_view name) const { return valueIndex_.Find(Values, name); }

void RegKey::SetValue(const RegValue& value) {
  // Replaces type and data in place, keeping the stored name spelling and the value's position.
  if (auto* v = const_cast<RegValue*>(FindValue(value.Name))) {
    v->Type = value.Type;
    v->Data = value.Data;
    return;
  }
  Values.push_back(value);
  valueIndex_.Update(Values);
}

bool RegKey::DeleteValue(std::string_view name) {
  const RegValue* v = FindValue(name);
  if (!v) return false;
  // The value's index, taken from its address in Values.
  const auto at = size_t(v - Values.data());
  Values.erase(Values.begin() + std::ptrdiff_t(at));
  // Unread lines keep standing before the value they stood before.
  for (RegUnreadLines& u : Unread)
    if (u.Before > at && u.Before != RegUnreadLines::kAtEnd) --u.Before;
  // Rebuilt from scratch because later values moved down one place.
  valueIndex_.Clear();
  valueIndex_.Update(Values);
  return true;
}

void RegKey::KeepUnread(size_t before, std::string_view text) {
  // In order of place, so that a key read back from its own text compares equal.
  const auto at = std::upper_bound(Unread.begin(), Unread.end(), before,
                                   [](size_t b, const RegUnreadLines& u) { return b < u.Before; });
  // Lines that run on stay apart from what follows, so the blank line that ended them is
  // written back.
  if (at != Unread.begin() && std::prev(at)->Before == before && !RunsOn(std::prev(at)->Text)) {
    // Appended to the block before it when that block has the same place and does not run on, e.g.
    // two comment lines in a row become one block.
    std::prev(at)->Text += text;
  } else {
    Unread.insert(at, {before, std::string(text)});
  }
}

void RegKey::MergeFrom(const RegKey& source) {
  for (const RegValue& v : source.Values) SetValue(v);
  for (const RegUnreadLines& u : source.Unread)
    KeepUnread(u.Before == RegUnreadLines::kAtEnd ? u.Before : Values.size(), u.Text);
  // Subkeys merge recursively, matching names regardless of case.
  for (const RegKey& sub : source.SubKeys) SubKey(sub.Name).MergeFrom(sub);
}

// A key without subkeys has depth 0; a key with a child that has a child has depth 2.
size_t RegKey::Depth() const {
  size_t depth = 0;
  for (const RegKey& sub : SubKeys) depth = std::max(depth, sub.Depth() + 1);
  return depth;
}

// The empty or "\" path gives the root; an invalid path gives nullptr.
RegKey* FindKey(RegKey& root, std::string_view path) {
  std::vector<std::string> names;
  if (!SplitKeyPath(path, names)) return nullptr;
  RegKey* key = &root;
  for (const std::string& name : names)
    if (!(key = key->FindSubKey(name))) return nullptr;
  return key;
}

const RegKey* FindKey(const RegKey& root, std::string_view path) {
  // The non-const overload only reads the tree.
  return FindKey(const_cast<RegKey&>(root), path);
}

std::string FormatHive(const RegHive& hive, std::string_view hiveName) {
  // The store's own comment is written anew each time; ParseHive drops it when it comes before the
  // first header.
  std::string out = std::string(kOwnCommentStart) + std::string(hiveName) +
                    ". Read again when the file changes; lines that cannot be read are kept as they stand.\n";
  out += hive.Preamble;
  std::string path;
  const RegKey& root = hive.Root;
  // The root's section is written under "[]" only when it holds values or kept lines.
  if (!root.Values.empty() || !root.Unread.empty()) {
    out += "\n[]\n";
    FormatSection(out, root);
  }
  for (const RegKey& sub : root.SubKeys) {
    // Each top-level subkey starts the path afresh.
    path = sub.Name;
    FormatKey(out, sub, path);
  }
  return out;
}

RegHive ParseHive(std::string_view text, std::string_view hiveName, std::vector<RegBadLine>* badLines) {
  // A UTF-8 byte order mark at the start is skipped.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  RegHive hive;
  RegKey* current = nullptr;  // where values go: none before the first header or under a refused one
  RegKey* owner = nullptr;    // whose section unread lines join; none: the preamble
  const auto keep = [&](std::string_view lines) {
    if (!owner) {
      hive.Preamble += lines;
    } else {
      // Under a refused header, lines belong after everything the last good section holds.
      owner->KeepUnread(current ? owner->Values.size() : RegUnreadLines::kAtEnd, lines);
    }
  };
  const auto bad = [&](size_t line, RegBadLine::Fault why, const std::string& lines) {
    if (badLines) badLines->push_back({line, why, lines});
  };
  LineReader reader(text);
  LineReader::Line line;
  while (reader.Next(line)) {
    // Blank lines are not kept; FormatSection and FormatKey write their own.
    if (line.trimmed.empty()) continue;
    const size_t first = reader.Number();
    // The raw line is kept with its original spacing, so unread lines are written back unchanged.
    std::string lines = std::string(line.raw) + "\n";
    if (line.trimmed.front() == ';') {
      // The store's own comment is dropped only in the preamble; elsewhere it is kept like any
      // comment.
      if (!owner && line.trimmed.substr(0, kOwnCommentStart.size()) == kOwnCommentStart) continue;
      keep(lines);
      continue;
    }
    if (line.trimmed.front() == '[') {
      RegBadLine::Fault why;
      if (RegKey* key = OpenHeaderKey(hive.Root, line.trimmed, hiveName, why)) {
        current = owner = key;
      } else {
        // Values under a refused header have no key: they are kept, and reported, as lines of the
        // last good section.
        current = nullptr;
        keep(lines);
        bad(first, why, lines);
      }
      continue;
    }
    // A value may go on over lines ending in a backslash; a blank line or a header ends it.
    std::string joined(line.trimmed);
    LineReader::Line more;
    // The trailing backslash is replaced by the next trimmed line, e.g. "hex:01,\" and "02" join
    // into "hex:01,02".
    while (joined.back() == '\\' && reader.Peek(more) && !more.trimmed.empty() && more.trimmed.front() != '[') {
      reader.Next(more);
      joined.replace(joined.size() - 1, 1, more.trimmed);
      // Every raw line is collected, so an unreadable value is kept as all its original lines.
      lines += std::string(more.raw) + "\n";
    }
    RegValue v;
    // A value before any header has no key: it goes to the preamble and is reported.
    if (current && ParseValueLine(joined, v)) {
      current->SetValue(v);
    } else {
      keep(lines);
      bad(first, RegBadLine::Unreadable, lines);
    }
  }
  return hive;
}

}  // namespace ostravix

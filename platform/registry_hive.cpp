#include "platform/registry_hive.h"

#include <algorithm>
#include <cstdio>

namespace ostravix {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameRegName(s.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = FoldAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// 1 to maxDigits hexadecimal digits, nothing else.
bool ParseHexNumber(std::string_view s, size_t maxDigits, uint32_t& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    value = value << 4 | uint32_t(d);
  }
  return true;
}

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
  const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 ? 1 : -1;
  if (extra < 0 || b0 > 0xF4 || i + extra > s.size()) return 0xFFFD;
  uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto b = uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = cp << 6 | (b & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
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
      unit(0xD800 | (cp - 0x10000) >> 10);
      unit(0xDC00 | ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  unit(0);
  return out;
}

// Trailing zero units (the terminator) are dropped; a lone surrogate gives U+FFFD.
bool Utf16LeToUtf8(std::string_view bytes, std::string& out) {
  if (bytes.size() % 2 != 0) return false;
  std::vector<uint32_t> units;
  for (size_t i = 0; i < bytes.size(); i += 2) units.push_back(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  while (!units.empty() && units.back() == 0) units.pop_back();
  out.clear();
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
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
  return std::none_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x20 && c != '\t'; });
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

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
      if (Quotable(v.Data)) return Quote(v.Data);
      return "hex(1):" + HexList(Utf8ToUtf16Le(v.Data));
    case RegValueType::ExpandString:
      return "hex(2):" + HexList(Utf8ToUtf16Le(v.Data));
    case RegValueType::Binary:
      return "hex:" + HexList(v.Data);
    case RegValueType::DWord:
      if (v.Data.size() == 4) {
        const auto b = [&](int i) { return uint32_t(uint8_t(v.Data[size_t(i)])); };
        std::snprintf(buf, sizeof buf, "dword:%08x", b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
        return buf;
      }
      break;
    default:
      break;
  }
  std::snprintf(buf, sizeof buf, "hex(%x):", unsigned(v.Type));
  return buf + HexList(v.Data);
}

void FormatKey(std::string& out, const RegKey& key, const std::string& path) {
  out += "\n[" + path + "]\n";
  for (const RegValue& v : key.Values)
    out += (v.Name.empty() ? std::string("@") : Quote(v.Name)) + "=" + FormatData(v) + "\n";
  for (const RegKey& sub : key.SubKeys) FormatKey(out, sub, path.empty() ? sub.Name : path + "\\" + sub.Name);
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
  return false;
}

bool ParseHexList(std::string_view s, std::string& out) {
  out.clear();
  s = Trim(s);
  if (s.empty()) return true;
  for (;;) {
    const size_t comma = s.find(',');
    uint32_t byte;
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
    return ParseQuoted(data, pos, v.Data) && Trim(data.substr(pos)).empty();
  }
  uint32_t number;
  if (StartsWithNoCase(data, "dword:")) {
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
  if (close == std::string_view::npos || !ParseHexNumber(data.substr(4, close - 4), 8, number)) return false;
  v.Type = RegValueType(number);
  if (!ParseHexList(data.substr(close + 2), v.Data)) return false;
  if (v.Type == RegValueType::String || v.Type == RegValueType::ExpandString) {
    const std::string bytes = v.Data;
    return Utf16LeToUtf8(bytes, v.Data);
  }
  return true;
}

bool ParseValueLine(std::string_view line, RegValue& v) {
  size_t pos = 0;
  if (line.front() == '@') {
    v.Name.clear();
    pos = 1;
  } else if (!ParseQuoted(line, pos, v.Name) || !IsValidValueName(v.Name)) {
    return false;
  }
  const std::string_view rest = Trim(line.substr(pos));
  return !rest.empty() && rest.front() == '=' && ParseData(Trim(rest.substr(1)), v);
}

// The key a header names, created when missing; nullptr when the header is not valid.
RegKey* OpenHeaderKey(RegKey& root, std::string_view line, std::string_view hiveName) {
  if (line.back() != ']') return nullptr;
  std::string_view path = line.substr(1, line.size() - 2);
  if (StartsWithNoCase(path, hiveName) && (path.size() == hiveName.size() || path[hiveName.size()] == '\\'))
    path.remove_prefix(std::min(path.size(), hiveName.size() + 1));
  std::vector<std::string> names;
  if (!SplitKeyPath(path, names)) return nullptr;
  RegKey* key = &root;
  for (const std::string& name : names) key = &key->SubKey(name);
  return key;
}

}  // namespace

bool SameRegName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool IsValidKeyName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos && Quotable(name);
}

bool IsValidValueName(std::string_view name) { return Quotable(name); }

bool SplitKeyPath(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  if (path.empty()) return true;
  for (;;) {
    const size_t sep = path.find('\\');
    const std::string_view name = path.substr(0, sep);
    if (!IsValidKeyName(name)) return false;
    names.emplace_back(name);
    if (sep == std::string_view::npos) return true;
    path.remove_prefix(sep + 1);
  }
}

RegKey* RegKey::FindSubKey(std::string_view name) {
  for (RegKey& k : SubKeys)
    if (SameRegName(k.Name, name)) return &k;
  return nullptr;
}

const RegKey* RegKey::FindSubKey(std::string_view name) const {
  return const_cast<RegKey*>(this)->FindSubKey(name);
}

RegKey& RegKey::SubKey(std::string_view name) {
  if (RegKey* k = FindSubKey(name)) return *k;
  SubKeys.push_back(RegKey{std::string(name), {}, {}});
  return SubKeys.back();
}

bool RegKey::DeleteSubKey(std::string_view name) {
  return std::erase_if(SubKeys, [&](const RegKey& k) { return SameRegName(k.Name, name); }) != 0;
}

const RegValue* RegKey::FindValue(std::string_view name) const {
  for (const RegValue& v : Values)
    if (SameRegName(v.Name, name)) return &v;
  return nullptr;
}

void RegKey::SetValue(const RegValue& value) {
  for (RegValue& v : Values) {
    if (SameRegName(v.Name, value.Name)) {
      v.Type = value.Type;
      v.Data = value.Data;
      return;
    }
  }
  Values.push_back(value);
}

bool RegKey::DeleteValue(std::string_view name) {
  return std::erase_if(Values, [&](const RegValue& v) { return SameRegName(v.Name, name); }) != 0;
}

void RegKey::MergeFrom(const RegKey& source) {
  for (const RegValue& v : source.Values) SetValue(v);
  for (const RegKey& sub : source.SubKeys) SubKey(sub.Name).MergeFrom(sub);
}

RegKey* FindKey(RegKey& root, std::string_view path) {
  std::vector<std::string> names;
  if (!SplitKeyPath(path, names)) return nullptr;
  RegKey* key = &root;
  for (const std::string& name : names)
    if (!(key = key->FindSubKey(name))) return nullptr;
  return key;
}

const RegKey* FindKey(const RegKey& root, std::string_view path) {
  return FindKey(const_cast<RegKey&>(root), path);
}

std::string FormatHive(const RegKey& root, std::string_view hiveName) {
  std::string out = "; Ostravix registry hive " + std::string(hiveName) +
                    ". Read again on every access; lines that cannot be read are dropped on the next write.\n";
  if (!root.Values.empty()) FormatKey(out, RegKey{"", root.Values, {}}, "");
  for (const RegKey& sub : root.SubKeys) FormatKey(out, sub, sub.Name);
  return out;
}

RegKey ParseHive(std::string_view text, std::string_view hiveName, std::vector<size_t>* badLines) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  RegKey root;
  RegKey* current = nullptr;
  size_t lineNo = 0;
  const auto nextLine = [&](std::string_view& line) {
    if (text.empty()) return false;
    const size_t eol = text.find('\n');
    line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++lineNo;
    return true;
  };
  const auto bad = [&](size_t n) {
    if (badLines) badLines->push_back(n);
  };
  std::string_view line;
  while (nextLine(line)) {
    if (line.empty() || line.front() == ';') continue;
    const size_t first = lineNo;
    if (line.front() == '[') {
      current = OpenHeaderKey(root, line, hiveName);
      if (!current) bad(first);
      continue;
    }
    std::string joined(line);
    while (!joined.empty() && joined.back() == '\\' && nextLine(line)) joined.replace(joined.size() - 1, 1, line);
    RegValue v;
    if (current && ParseValueLine(joined, v)) {
      current->SetValue(v);
    } else {
      bad(first);
    }
  }
  return root;
}

}  // namespace ostravix

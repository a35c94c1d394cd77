// One registry hive in memory and its text form.
//
// A hive is a tree of keys; each key holds named values and subkeys. Key and value names
// compare without regard to the case of A-Z and keep the case they were first written in.
// The text form is the administrator-readable .reg layout:
//
//   [Software\Quorvane Analytics\TCPIP]
//   "Name"="text"                  string (\\ and \" escaped)
//   "Count"=dword:0000000a         32-bit integer
//   "Blob"=hex:01,ff               binary
//   "Path"=hex(2):25,00,00,00      other kinds: hex(<kind>), strings as UTF-16LE
//   @="default value"              the key's unnamed value
//
// Every key gets its own [header], so keys without values survive a round trip. Lines
// starting with ';' are comments. A header may carry the hive's own name in front
// ("[HKEY_LOCAL_MACHINE\Software]"), as Windows exports write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostravix {

// Value kinds, numbered as the original platform numbers them (the text form writes the
// number in hex(<kind>)).
enum class RegValueType : uint32_t {
  None = 0,
  String = 1,
  ExpandString = 2,
  Binary = 3,
  DWord = 4,
  MultiString = 7,
  QWord = 11,
};

struct RegValue {
  std::string Name;  // "" is the key's unnamed value
  RegValueType Type = RegValueType::None;
  // UTF-8 text for String and ExpandString; the raw bytes otherwise (a DWord is 4 bytes,
  // little-endian).
  std::string Data;

  friend bool operator==(const RegValue&, const RegValue&) = default;
};

struct RegKey {
  std::string Name;
  std::vector<RegValue> Values;
  std::vector<RegKey> SubKeys;

  RegKey* FindSubKey(std::string_view name);
  const RegKey* FindSubKey(std::string_view name) const;
  // The subkey of that name, appended when missing. References to other subkeys of this
  // key do not survive the call.
  RegKey& SubKey(std::string_view name);
  bool DeleteSubKey(std::string_view name);

  const RegValue* FindValue(std::string_view name) const;
  // Replaces the value of the same name (keeping the name as first written) or appends it.
  void SetValue(const RegValue& value);
  bool DeleteValue(std::string_view name);

  // Copies every value and subkey of source into this key, replacing values of the same
  // name and merging subkeys of the same name.
  void MergeFrom(const RegKey& source);

  friend bool operator==(const RegKey&, const RegKey&) = default;
};

// Equal ignoring the case of A-Z: how the store compares key and value names.
bool SameRegName(std::string_view a, std::string_view b);

// A key name may not be empty, hold a backslash or a control character other than tab.
bool IsValidKeyName(std::string_view name);
// A value name may be empty (the unnamed value) but hold no control character but tab.
bool IsValidValueName(std::string_view name);

// Splits a backslash-separated key path below the hive root; one leading backslash is
// allowed. The empty path names the root. False when a name in it is not valid.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& names);

// The key at path below root, or nullptr.
const RegKey* FindKey(const RegKey& root, std::string_view path);
RegKey* FindKey(RegKey& root, std::string_view path);

// The text form of a hive whose root is root; hiveName goes into the opening comment.
std::string FormatHive(const RegKey& root, std::string_view hiveName);

// Reads the text form. Lines that cannot be read are skipped; their 1-based numbers go to
// badLines when given. hiveName is the prefix a header may carry.
RegKey ParseHive(std::string_view text, std::string_view hiveName,
                 std::vector<size_t>* badLines = nullptr);

}  // namespace ostravix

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
// ("[HKEY_LOCAL_MACHINE\Software]"), as Windows exports write it. Comments and lines that
// cannot be read are kept and written back as they stood, within their key's section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Equal ignoring the case of A-Z: how the store compares key and value names.
bool SameRegName(std::string_view a, std::string_view b);

// Finds a name among named items (values or subkeys) without walking them all once there
// are many. The non-const calls keep it up to date as items are appended; a const find on
// items appended since, or after a removal, falls back to walking them, so a shared hive
// is never changed by a read.
class RegNameIndex {
public:
  template <class Item>
  const Item* Find(const std::vector<Item>& items, std::string_view name) const {
    const size_t at = Lookup(name, items.size());
    if (at < items.size() && SameRegName(items[at].Name, name)) return &items[at];
    for (size_t i = covered_ <= items.size() ? covered_ : 0; i < items.size(); ++i)
      if (SameRegName(items[i].Name, name)) return &items[i];
    return nullptr;
  }
  // Brings the index up to the items as they are now.
  template <class Item>
  void Update(const std::vector<Item>& items) {
    if (covered_ > items.size()) Clear();
    if (items.size() < kFrom) return;
    for (; covered_ < items.size(); ++covered_) Add(items[covered_].Name, covered_);
  }
  void Clear();

  // Indexes never make two keys different.
  friend bool operator==(const RegNameIndex&, const RegNameIndex&) { return true; }

private:
  static constexpr size_t kFrom = 16;  // below this, walking is as quick
  // The position recorded for name, or npos.
  size_t Lookup(std::string_view name, size_t itemCount) const;
  void Add(std::string_view name, size_t position);

  std::unordered_map<std::string, size_t> positions_;  // folded name -> first position
  size_t covered_ = 0;
};

// Lines of a key's section the store does not understand (mistyped values, comments,
// a refused header and what follows it), kept to be written back as they stood.
struct RegUnreadLines {
  static constexpr size_t kAtEnd = SIZE_MAX;
  // The index of the value the lines stand before; Values.size() or more: after the values,
  // and kAtEnd after every other line of the section.
  size_t Before = 0;
  std::string Text;  // the lines as read, each ending in '\n'

  friend bool operator==(const RegUnreadLines&, const RegUnreadLines&) = default;
};

// Keys nest at most this deep below the hive root; a deeper key is refused.
inline constexpr size_t kMaxRegKeyDepth = 512;

class RegKey {
public:
  RegKey(std::string name = {}, std::vector<RegValue> values = {}, std::vector<RegKey> subKeys = {})
      : Name(std::move(name)), Values(std::move(values)), SubKeys(std::move(subKeys)) {}

  std::string Name;
  // Values and SubKeys may be appended to directly; remove entries only through the
  // methods, which keep the name indexes right.
  std::vector<RegValue> Values;
  std::vector<RegKey> SubKeys;
  std::vector<RegUnreadLines> Unread;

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

  // Adds unread lines (each ending in '\n') at before, after those already kept there.
  void KeepUnread(size_t before, std::string_view text);

  // Copies every value, unread line and subkey of source into this key, replacing values
  // of the same name and merging subkeys of the same name.
  void MergeFrom(const RegKey& source);

  // The levels of keys below this one (0 without subkeys).
  size_t Depth() const;

  friend bool operator==(const RegKey&, const RegKey&) = default;

private:
  RegNameIndex valueIndex_;
  RegNameIndex subKeyIndex_;
};

// A hive as read from its text: the tree, and the lines before the first header that the
// store does not understand (its own opening comment excepted).
struct RegHive {
  RegKey Root;
  std::string Preamble;

  friend bool operator==(const RegHive&, const RegHive&) = default;
};

// A line of the text form that could not be read.
struct RegBadLine {
  enum Fault { Unreadable, TooDeep };
  size_t Line;       // 1-based
  Fault Why;
  std::string Text;  // the lines as read

  friend bool operator==(const RegBadLine&, const RegBadLine&) = default;
};

// A key name may not be empty, hold a backslash or a control character other than tab.
bool IsValidKeyName(std::string_view name);
// A value name may be empty (the unnamed value) but hold no control character but tab.
bool IsValidValueName(std::string_view name);

// Splits a backslash-separated key path below the hive root; one leading backslash is
// allowed. The empty path names the root. False when a name in it is not valid or it is
// deeper than kMaxRegKeyDepth.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& names);

// The key at path below root, or nullptr.
const RegKey* FindKey(const RegKey& root, std::string_view path);
RegKey* FindKey(RegKey& root, std::string_view path);

// The text form of a hive; hiveName goes into the opening comment. Unread lines are
// written back where they stood.
std::string FormatHive(const RegHive& hive, std::string_view hiveName);

// Reads the text form. Lines that cannot be read (and comments) are kept in the hive as
// unread lines of the section they stand in; those that cannot be read also go to
// badLines when given. hiveName is the prefix a header may carry.
RegHive ParseHive(std::string_view text, std::string_view hiveName, std::vector<RegBadLine>* badLines = nullptr);

}  // namespace ostravix

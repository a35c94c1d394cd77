// The settings store every module reads and writes its settings through, and the one-call
// readers of product-wide switches and counts.
//
// A TConfig is made per use: opened on a key, read or written, then dropped. Reads never
// fail (a closed store, a missing value, a value of another kind all give the default);
// writes swallow every error. Sections are subkeys of the opened key.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/types.h"
#include "platform/registry.h"

namespace ostravix {

// Only ctRegistry is built: a store of type ctIniFile never opens.
enum TConfigType { ctRegistry, ctIniFile };

// The registry value kinds as the store names them.
enum TConfigDataType { cdUnknown, cdString, cdExpandString, cdInteger, cdBinary };

class TConfig {
public:
  explicit TConfig(TConfigType configType = ctRegistry) : configType_(configType) {}

  // HKEY_LOCAL_MACHINE after creation; set it before Open.
  HKEY RootKey() const { return registry_.RootKey(); }
  // Closes the store.
  void SetRootKey(HKEY root);

  // Opens (with CanCreate: creates) the key Path below the root key, after dropping one
  // trailing backslash from Path and closing what was open. False for an empty path.
  bool Open(const String& Path, bool CanCreate);
  // Opens the subkey Section of the opened key: the key itself is opened again (always
  // with create), then Section below it. False when the store is not open.
  bool OpenSection(const String& Section, bool CanCreate);
  void Close();

  bool IsOpen() const { return open_; }
  const String& Path() const { return path_; }
  const String& Section() const { return section_; }
  bool IsSectionOpen() const { return sectionOpen_; }

  String ReadString(const String& Ident, const String& Default) const;
  int32_t ReadInteger(const String& Ident, int32_t Default) const;
  // Stored as an integer; non-zero is true.
  bool ReadBoolean(const String& Ident, bool Default) const;

  void WriteString(const String& Ident, const String& Value);
  void WriteInteger(const String& Ident, int32_t Value);
  void WriteBoolean(const String& Ident, bool Value);  // as 1 or 0

  bool ValueExists(const String& Ident) const;
  void DeleteValue(const String& Ident);
  // Clears List, then fills it with the value names of the open key.
  void ReadValueNames(std::vector<String>& List) const;

private:
  TConfigType configType_;
  Registry registry_{HKEY_LOCAL_MACHINE};
  bool open_ = false;
  String path_;
  bool sectionOpen_ = false;
  String section_;
};

// The value Name of the key KeyPath: the key is opened with create under
// HKEY_LOCAL_MACHINE, else under HKEY_CURRENT_USER (where a process without rights on the
// machine's settings keeps its own); Default when neither opens or the value is unreadable.
bool ReadRegistryBoolean(const String& KeyPath, const String& Name, bool Default);
int32_t ReadRegistryInteger(const String& KeyPath, const String& Name, int32_t Default);

// Moves settings written through the original platform's 32-bit view into the normal one.
class T64BitCompatMoveKeys {
public:
  // When the key SourceWOW6432 (the 32-bit node named in full, as in
  // "Software\Wow6432Node\Quorvane Analytics") exists under RootKey, copies it with its
  // values and subkeys into Destination and deletes it, in one change of the hive. When it
  // does not exist, or the hive may not be changed, nothing happens.
  static void Convert32To64Bit(HKEY RootKey, const String& SourceWOW6432, const String& Destination);
};

}  // namespace ostravix

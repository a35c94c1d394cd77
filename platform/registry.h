// The registry store: a file-backed stand-in for the original platform's registry.
//
// Two hives, HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each one text file (see
// registry_hive.h for the layout). When OSTRAVIX_REGISTRY_DIR is set both hives live in
// it as HKLM.reg and HKCU.reg; otherwise HKLM is /var/lib/ostravix/registry/HKLM.reg and
// HKCU is ${XDG_CONFIG_HOME:-$HOME/.config}/ostravix/HKCU.reg.
//
// Each hive is kept in memory as last parsed and read again when its file changed (size,
// inode or a timestamp to the nanosecond), so a hand edit takes effect on the next read.
// A change holds an in-process lock and flock() on "<hive>.lock", re-reads the hive file,
// applies itself, writes "<hive>.tmp", fsyncs it, renames it over the hive and fsyncs the
// folder: readers never see a half-written hive, and concurrent writers of different
// values (threads or processes) all survive. Lines of the file the store cannot read are
// written back as they stood, and reported on stderr once. Hive files are created mode
// 0600.
//
// There is one view: the original's 32-bit view is the Software\Wow6432Node subtree,
// addressed by its path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_hive.h"

namespace ostravix {

enum class HKEY { LocalMachine, CurrentUser };
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::LocalMachine;
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
const char* HiveName(HKEY hive);

// The hive's file; empty when there is no home folder to hold HKEY_CURRENT_USER.
std::string RegistryHivePath(HKEY hive);

// Whether this process may change the hive: its folder exists or can be made, and the
// folder and the file (when present) are writable.
bool IsHiveWritable(HKEY hive);

// Test seam: tests run as root, who may write anywhere, so this makes a hive behave as
// one the process has no right to change.
void SetHiveReadOnlyForTesting(HKEY hive, bool readOnly);

// The hive as stored now (empty when the file is missing or unreadable). The same object
// is handed out until the file changes.
std::shared_ptr<const RegHive> ReadHive(HKEY hive);

// An accessor on one key of one hive, like the original platform's registry class. Not
// shared between threads; create one per use.
class Registry {
public:
  explicit Registry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

  HKEY RootKey() const { return root_; }
  // Closes the open key.
  void SetRootKey(HKEY root);

  // Opens the key at path (from the hive root; one leading backslash allowed). With
  // canCreate the key is created when missing, and the open fails when the hive may not
  // be changed, as opening for writing does without rights. Without canCreate the key
  // must exist.
  bool OpenKey(std::string_view path, bool canCreate);
  void CloseKey();
  bool IsOpen() const { return open_; }
  const std::string& CurrentPath() const { return path_; }

  bool KeyExists(std::string_view path) const;
  // Deletes the key at path with its subkeys.
  bool DeleteKey(std::string_view path);
  // Copies the key at source with its values and subkeys into destination (created when
  // missing; same-named values replaced), then deletes source, in one change. False,
  // and the hive untouched, when source does not exist or one path lies inside the other.
  bool MoveKey(std::string_view source, std::string_view destination);

  // Reads of the open key. Type-strict: a value of another kind reads as absent.
  bool ValueExists(std::string_view name) const;
  std::optional<RegValue> ReadValue(std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view name) const;  // String or ExpandString
  std::optional<int32_t> ReadInteger(std::string_view name) const;     // DWord
  std::vector<std::string> GetValueNames() const;
  std::vector<std::string> GetKeyNames() const;

  // Changes of the open key; false when nothing is open, the key is gone, the name is not
  // valid or the hive cannot be written.
  bool WriteString(std::string_view name, std::string_view value);
  bool WriteExpandString(std::string_view name, std::string_view value);
  bool WriteInteger(std::string_view name, int32_t value);
  bool DeleteValue(std::string_view name);

private:
  const RegKey* FindOpenKey(const RegHive& hive) const;
  bool WriteValue(const RegValue& value);

  HKEY root_;
  bool open_ = false;
  std::string path_;
};

}  // namespace ostravix

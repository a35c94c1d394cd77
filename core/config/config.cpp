/*
 * Wraps one Registry member as a settings store: Open picks a key below the root key, OpenSection
 * moves to one subkey of it, and the read and write calls then act on whichever key the Registry
 * last opened. The open_ flag, path_ and section_ only record that state, so call order matters:
 * SetRootKey before Open, and Open before OpenSection. The two free readers build a throwaway
 * store per call, trying the machine hive before the user hive.
 */
#include "core/config/config.h"

namespace ostravix {

bool TConfig::Open(const String& Path, bool CanCreate) {
  Close();
  String path = Path;
  // Only one backslash is dropped, so "Software\App\" opens "Software\App", "\" becomes empty and
  // is refused, and "App\\" keeps one backslash, which the registry then refuses.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  // Close ran first, so a failed Open leaves the store closed rather than still on its previous
  // key.
  if (path.empty() || configType_ != ctRegistry || !registry_.OpenKey(path, CanCreate)) return false;
  open_ = true;
  path_ = path;
  return true;
}

bool TConfig::OpenSection(const String& Section, bool CanCreate) {
  if (!open_) return false;
  sectionOpen_ = false;
  section_.clear();
  // Reopening the base key means every section path is built from path_: sections never nest, and
  // a second OpenSection replaces the first.
  if (!registry_.OpenKey(path_, true)) return false;
  const String sectionPath = path_ + "\\" + Section;
  if (!registry_.OpenKey(sectionPath, CanCreate)) {
    registry_.OpenKey(path_, false);  // values go to the key itself again
    return false;
  }
  sectionOpen_ = true;
  section_ = Section;
  return true;
}

void TConfig::SetRootKey(HKEY root) {
  Close();
  registry_.SetRootKey(root);
}

void TConfig::Close() {
  registry_.CloseKey();
  open_ = sectionOpen_ = false;
  path_.clear();
  section_.clear();
}

String TConfig::ReadString(const String& Ident, const String& Default) const {
  // The Registry read gives an empty optional for a missing value, a value of another kind or a
  // closed store, and each of these yields Default.
  return registry_.ReadString(Ident).value_or(Default);
}

int32_t TConfig::ReadInteger(const String& Ident, int32_t Default) const {
  return registry_.ReadInteger(Ident).value_or(Default);
}

bool TConfig::ReadBoolean(const String& Ident, bool Default) const {
  const auto v = registry_.ReadInteger(Ident);
  // A string value gives no integer here, so it reads as Default, not as true.
  return v ? *v != 0 : Default;
}

void TConfig::WriteString(const String& Ident, const String& Value) { registry_.WriteString(Ident, Value); }

void TConfig::WriteInteger(const String& Ident, int32_t Value) { registry_.WriteInteger(Ident, Value); }

void TConfig::WriteBoolean(const String& Ident, bool Value) { registry_.WriteInteger(Ident, Value ? 1 : 0); }

bool TConfig::ValueExists(const String& Ident) const { return registry_.ValueExists(Ident); }

void TConfig::DeleteValue(const String& Ident) { registry_.DeleteValue(Ident); }

void TConfig::ReadValueNames(std::vector<String>& List) const { List = registry_.GetValueNames(); }

namespace {

// Opens KeyPath with create under HKEY_LOCAL_MACHINE, else under HKEY_CURRENT_USER.
void OpenWithFallback(TConfig& config, const String& KeyPath) {
  config.SetRootKey(HKEY_LOCAL_MACHINE);
  if (config.Open(KeyPath, true)) return;
  config.SetRootKey(HKEY_CURRENT_USER);
  // The result is ignored: when both hives refuse, the store stays closed and the caller's read
  // returns its default.
  config.Open(KeyPath, true);
}

}  // namespace

bool ReadRegistryBoolean(const String& KeyPath, const String& Name, bool Default) {
  TConfig config;
  OpenWithFallback(config, KeyPath);
  return config.ReadBoolean(Name, Default);
}

int32_t ReadRegistryInteger(const String& KeyPath, const String& Name, int32_t Default) {
  TConfig config;
  OpenWithFallback(config, KeyPath);
  return config.ReadInteger(Name, Default);
}

void T64BitCompatMoveKeys::Convert32To64Bit(HKEY RootKey, const String& SourceWOW6432, const String& Destination) {
  Registry(RootKey).MoveKey(SourceWOW6432, Destination);
}

}  // namespace ostravix

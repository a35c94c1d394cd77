/*
 * Keeps the process-wide language list read from the localization library, plus the active
 * language index, and tells subscribers when the active language is loaded. LoadActiveLanguage
 * ties these together: it reads the chosen identifier from the configuration, resolves it through
 * the list, stores the index and then calls Notify.
 */
#include "core/i18n/localization.h"

#include <atomic>

#include "core/config/config.h"
#include "core/config/format_settings.h"
#include "core/base/text_compare.h"

namespace ostravix {
namespace {

// Atomic so that readers on any thread see a whole index; 0 means none has been set yet.
std::atomic<int> activeLanguageIndex{0};

}  // namespace

int LocalizationResourceNumber(int moduleOrdinal) {
  return moduleOrdinal >= 0 && moduleOrdinal < kLocalizationModuleCount ? moduleOrdinal + 1 : 0;
}

void TLanguageList::Load(const String& libraryName) {
  *this = TLanguageList();
  TLocalizationLibrary library(libraryName);
  if (!library.Loaded()) return;
  defaultLanguageID_ = library.GetDefaultLanguageID();
  if (defaultLanguageID_.empty()) return;
  defaultSystemLanguageID_ = library.GetDefaultSystemLanguageID();
  if (defaultSystemLanguageID_.empty()) return;
  const int32_t count = library.GetLanguageCount();
  if (count <= 0) return;
  TLanguageIDDataArray languages;
  if (!library.GetLanguageList(count, languages)) return;
  // Each flag is fetched by the language's ID after the whole list has been read.
  for (auto& language : languages) language.FlagBitmap = library.GetLanguageCountryFlag(language.ID);
  languages_ = std::move(languages);
  known_ = !languages_.empty();
}

int TLanguageList::IndexFromID(std::string_view ID) const {
  for (const auto& language : languages_) {
    if (SameText(language.ID, ID)) return language.Index;
  }
  return -1;
}

int TLanguageList::DefaultIndex() const {
  const int index = IndexFromID(defaultLanguageID_);
  // An index of 0 counts as unknown, just like -1.
  return index > 0 ? index : 1;
}

int TLanguageList::FallbackIndex() const {
  const int index = IndexFromID(defaultSystemLanguageID_);
  return index < 1 ? DefaultIndex() : index;
}

TLanguageList& LanguageList() {
  static TLanguageList list;
  return list;
}

void LoadLanguageList(const String& libraryName) { LanguageList().Load(libraryName); }

int LanguageIndexFromID(std::string_view ID) { return LanguageList().IndexFromID(ID); }

int GetActiveLanguageIndex() { return activeLanguageIndex.load(); }

void SetActiveLanguageIndex(int index) { activeLanguageIndex.store(index); }

void LoadActiveLanguage(HKEY RootKey) {
  TConfig config;
  config.SetRootKey(RootKey);
  config.Open("Software\\Quorvane\\Global", true);
  config.OpenSection("Language", true);
  // An unset value falls back to the default system language's identifier.
  const String id = config.ReadString("ActiveLanguageID", LanguageList().DefaultSystemLanguageID());
  LoadFormatSettings(RootKey);
  const int index = LanguageIndexFromID(id);
  // Any index below 1, such as -1 for an unknown identifier, gives way to the fallback.
  SetActiveLanguageIndex(index > 0 ? index : LanguageList().FallbackIndex());
  LanguageUpdateNotifier().Notify();
}

void TLanguageUpdateNotifier::Subscribe(TLanguageChangeNotifyProcStatic Proc, bool NotifyIfActive) {
  SubscribeHandler(procedures_, TDelegateHandler<>(Proc), NotifyIfActive);
}

void TLanguageUpdateNotifier::Unsubscribe(TLanguageChangeNotifyProcStatic Proc) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  procedures_.Remove(TDelegateHandler<>(Proc));
}

void TLanguageUpdateNotifier::SubscribeHandler(TDelegate<void()>& list, const TDelegateHandler<>& handler,
                                               bool notifyIfActive) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A failed Add (a negative result) or no active language skips the immediate call. The call runs
  // under the lock, which is recursive so the handler may subscribe again.
  if (list.Add(handler) < 0 || !notifyIfActive || GetActiveLanguageIndex() < 1) return;
  try {
    handler();
  } catch (...) {
  }
}

void TLanguageUpdateNotifier::Notify() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  try {
    // Procedures run before objects, so an exception from a procedure also skips every object.
    procedures_.Invoke();
    objects_.Invoke();
  } catch (...) {
  }
}

TLanguageUpdateNotifier& LanguageUpdateNotifier() {
  static TLanguageUpdateNotifier notifier;
  return notifier;
}

}  // namespace ostravix

// Localization: the installed languages (from the outside localization library), the active
// language and the notification of those who show translated texts when it is set.
//
// The language list is loaded once at process start and the active language once when the
// server object is created, both on one thread; afterwards they are only read. Without the
// library the list is empty and the active language is 1, the built-in Portuguese (Brazil).
// Texts themselves are looked up through core/translation_data.h.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "core/base/delegates.h"
#include "core/i18n/localization_library.h"
#include "core/base/types.h"
#include "platform/registry.h"

namespace ostravix {

// The program modules of the product family whose translations the library carries; this
// system reads only the first. The library numbers its resources by module, from 1.
enum TLocalizationModuleType : uint8_t { lmLibrary = 0 };
inline constexpr int kLocalizationModuleCount = 13;

// The resource number of a module's ordinal (ordinal + 1); 0, no resource, for an ordinal
// outside the 13 modules.
int LocalizationResourceNumber(int moduleOrdinal);

class TLanguageList {
public:
  // Empties the list, then fills it from the library: the default and default system
  // language identifiers, then each language with its flag. Stops, leaving what it has,
  // when the library is absent, an identifier is empty, the count is not positive or the
  // list cannot be read.
  void Load(const String& libraryName = String(kLocalizationLibraryName));

  // The Index of the first language whose ID equals ID ignoring case; -1 when none.
  int IndexFromID(std::string_view ID) const;
  // The default language's index; 1 when it is unknown.
  int DefaultIndex() const;
  // The default system language's index; the default index when it is unknown.
  int FallbackIndex() const;

  const TLanguageIDDataArray& Items() const { return languages_; }
  bool LanguagesKnown() const { return known_; }
  const String& DefaultLanguageID() const { return defaultLanguageID_; }
  const String& DefaultSystemLanguageID() const { return defaultSystemLanguageID_; }

private:
  TLanguageIDDataArray languages_;
  bool known_ = false;
  String defaultLanguageID_;
  String defaultSystemLanguageID_;
};

// The process's list.
TLanguageList& LanguageList();
void LoadLanguageList(const String& libraryName = String(kLocalizationLibraryName));
int LanguageIndexFromID(std::string_view ID);

// The active language's index; 0 until one is set.
int GetActiveLanguageIndex();
// Stores the index without notifying anyone.
void SetActiveLanguageIndex(int index);

// Reads "ActiveLanguageID" from "Software\Quorvane\Global" section "Language" under RootKey
// (default: the default system language's identifier), makes its language active (unknown:
// the fallback index) and notifies the subscribers. The short-date format is read with it
// (core/format_settings.h): both are the user's regional choice.
void LoadActiveLanguage(HKEY RootKey);

using TLanguageChangeNotifyProcStatic = void (*)();

// Who is told when the active language is set: procedures first, then methods of objects,
// each in subscription order. A handler that raises ends that notification; the exception
// is dropped. Subscriptions may come from any thread and from inside a handler.
class TLanguageUpdateNotifier {
public:
  // With NotifyIfActive and a language already active, the handler is called at once.
  void Subscribe(TLanguageChangeNotifyProcStatic Proc, bool NotifyIfActive);
  template <class C>
  void Subscribe(C* Object, void (C::*Method)(), bool NotifyIfActive) {
    SubscribeHandler(objects_, TDelegateHandler<>(Object, Method), NotifyIfActive);
  }
  void Unsubscribe(TLanguageChangeNotifyProcStatic Proc);
  template <class C>
  void Unsubscribe(C* Object, void (C::*Method)()) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    objects_.Remove(TDelegateHandler<>(Object, Method));
  }

  void Notify();

private:
  void SubscribeHandler(TDelegate<void()>& list, const TDelegateHandler<>& handler, bool notifyIfActive);

  std::recursive_mutex lock_;
  TDelegate<void()> procedures_;
  TDelegate<void()> objects_;
};

TLanguageUpdateNotifier& LanguageUpdateNotifier();

}  // namespace ostravix

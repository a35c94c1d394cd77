// Test helper: keeps the process's language list, active language and short-date format
// as they were, whatever the test changes, so tests sharing a process do not see each
// other's languages.
#pragma once

#include "core/config/format_settings.h"
#include "core/i18n/localization.h"

namespace ostravix {

class ScopedLocalizationState {
public:
  ScopedLocalizationState()
      : list_(LanguageList()), active_(GetActiveLanguageIndex()), shortDateFormat_(GetShortDateFormat()) {}
  ~ScopedLocalizationState() {
    LanguageList() = list_;
    SetActiveLanguageIndex(active_);
    SetShortDateFormat(shortDateFormat_);
  }
  ScopedLocalizationState(const ScopedLocalizationState&) = delete;
  ScopedLocalizationState& operator=(const ScopedLocalizationState&) = delete;

private:
  TLanguageList list_;
  int active_;
  String shortDateFormat_;
};

// A subscription for the scope of a test.
class ScopedLanguageSubscription {
public:
  ScopedLanguageSubscription(TLanguageChangeNotifyProcStatic proc, bool notifyIfActive) : proc_(proc) {
    LanguageUpdateNotifier().Subscribe(proc, notifyIfActive);
  }
  ~ScopedLanguageSubscription() { LanguageUpdateNotifier().Unsubscribe(proc_); }
  ScopedLanguageSubscription(const ScopedLanguageSubscription&) = delete;
  ScopedLanguageSubscription& operator=(const ScopedLanguageSubscription&) = delete;

private:
  TLanguageChangeNotifyProcStatic proc_;
};

}  // namespace ostravix

#include "model/server/default_profile_names.h"

#include <mutex>

#include "core/i18n/localization.h"
#include "core/i18n/translation_data.h"

namespace ostravix {
namespace {

struct TNames {
  std::mutex Lock;
  String Recording;
  String Visualization;
};

TNames& Names() {
  static TNames names;
  return names;
}

void SetNames(String recording, String visualization) {
  TNames& names = Names();
  std::lock_guard<std::mutex> guard(names.Lock);
  names.Recording = std::move(recording);
  names.Visualization = std::move(visualization);
}

}  // namespace

String DefaultRecordingProfileName() {
  std::lock_guard<std::mutex> guard(Names().Lock);
  return Names().Recording;
}

String DefaultVisualizationProfileName() {
  std::lock_guard<std::mutex> guard(Names().Lock);
  return Names().Visualization;
}

void LoadDefaultProfileNames() { SetNames(GetLocalizedText("IDS_16000"), GetLocalizedText("IDS_16002")); }

void SubscribeDefaultProfileNames() { LanguageUpdateNotifier().Subscribe(LoadDefaultProfileNames, true); }

void UnsubscribeDefaultProfileNames() {
  LanguageUpdateNotifier().Unsubscribe(LoadDefaultProfileNames);
  SetNames({}, {});
}

}  // namespace ostravix

/*
 * Keeps the two default profile names in one lazily created table of translated texts, which is
 * loaded on demand or on each language change once subscribed, and emptied on unsubscribe.
 */
#include "model/server/default_profile_names.h"

#include "core/i18n/localization.h"
#include "core/i18n/translated_texts.h"

namespace ostravix {
namespace {

constexpr size_t kRecording = 0;
constexpr size_t kVisualization = 1;

TTranslatedTexts<2>& Names() {
  static TTranslatedTexts<2> names({"IDS_16000", "IDS_16002"});
  return names;
}

}  // namespace

String DefaultRecordingProfileName() { return Names().Text(kRecording); }

String DefaultVisualizationProfileName() { return Names().Text(kVisualization); }

void LoadDefaultProfileNames() { Names().Load(); }

void SubscribeDefaultProfileNames() { LanguageUpdateNotifier().Subscribe(LoadDefaultProfileNames, true); }

void UnsubscribeDefaultProfileNames() {
  LanguageUpdateNotifier().Unsubscribe(LoadDefaultProfileNames);
  // The table is cleared only after unsubscribing, so no later language change refills the names.
  Names().Clear();
}

}  // namespace ostravix

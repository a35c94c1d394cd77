/*
 * Holds the two camera bookmark descriptions in one translated-text table that is built on first
 * use, reads them by the index constants below, and ties the table's reload to the language
 * notifier.
 */
#include "model/cameras/camera_bookmark_texts.h"

#include "core/i18n/localization.h"
#include "core/i18n/translated_texts.h"

namespace ostravix {
namespace {

constexpr size_t kProfileChange = 0;
constexpr size_t kEdgeRecording = 1;

TTranslatedTexts<2>& Texts() {
  // The key order must match the indexes: 0 is the profile change and 1 the edge recording.
  static TTranslatedTexts<2> texts({"IDS_201001", "IDS_201000"});
  return texts;
}

}  // namespace

String ProfileChangeBookmarkDescription() { return Texts().Text(kProfileChange); }

String EdgeRecordingBookmarkDescription() { return Texts().Text(kEdgeRecording); }

void LoadCameraBookmarkTexts() { Texts().Load(); }

void SubscribeCameraBookmarkTexts() { LanguageUpdateNotifier().Subscribe(LoadCameraBookmarkTexts, true); }

void UnsubscribeCameraBookmarkTexts() {
  LanguageUpdateNotifier().Unsubscribe(LoadCameraBookmarkTexts);
  Texts().Clear();
}

}  // namespace ostravix

// The default descriptions of the two bookmarks a camera can set by itself, translated
// texts that follow the active language: reloaded on every language change once
// subscribed. A camera configuration read without them takes these.
#pragma once

#include "core/base/types.h"

namespace ostravix {

// Empty until loaded. Thread-safe.
// "IDS_201001": the bookmark set when the recording profile changes.
String ProfileChangeBookmarkDescription();
// "IDS_201000": the bookmark set on an edge recording.
String EdgeRecordingBookmarkDescription();

// Looks both texts up again.
void LoadCameraBookmarkTexts();

// Subscribes LoadCameraBookmarkTexts to language changes, running it at once when a
// language is already active (module start).
void SubscribeCameraBookmarkTexts();
// Unsubscribes it and empties both texts.
void UnsubscribeCameraBookmarkTexts();

}  // namespace ostravix

// The names of the two default media profiles, translated texts that follow the active
// language: reloaded on every language change once subscribed.
#pragma once

#include "core/base/types.h"

namespace ostravix {

// Empty until loaded. Thread-safe.
String DefaultRecordingProfileName();
String DefaultVisualizationProfileName();

// Looks both names up again ("IDS_16000" and "IDS_16002").
void LoadDefaultProfileNames();

// Subscribes LoadDefaultProfileNames to language changes, running it at once when a
// language is already active (module start).
void SubscribeDefaultProfileNames();
// Unsubscribes it and empties both names.
void UnsubscribeDefaultProfileNames();

}  // namespace ostravix

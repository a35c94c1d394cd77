// Manual events: named events an operator fires by hand from a camera, each with its event
// actions. A camera stores them as one legacy text, read here.
//
// The text is a field string (core/serialization/field_strings.h): "CO:<n>", then for
// k = 1 ... n "EV<k>:" followed by the field string of the event's items: "NO" the name,
// "DE" the description, "EA" the event actions' block in Base64, or, from older writers,
// "AC" the old alarm-action text (not compressed). Keys are found by key and ":", A-Z case
// ignored, the first of a key winning; "CO" is read by core/base/legacy_numbers.h.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/types.h"
#include "model/events/event_actions.h"

namespace ostravix {

struct TManualEvent {
  String Name;
  String Description;
  TEventActions EventActions;

  bool operator==(const TManualEvent&) const = default;
};

using TManualEventArray = std::vector<TManualEvent>;

// Reads the events of Text, first inflated from its compressed Base64 form when Compressed
// (a text that does not inflate holds no events). Events is sized to "CO" (not a number: 0)
// with fresh events, and event k read from "EV<k>"; each event's actions come from "EA"
// when it decodes to any byte, else from "AC". True when every event was read. False at the
// first event that is missing, whose name is blank after trimming or whose "AC" cannot be
// converted: the events before it stay read, the failed one keeps what was read of it and
// the later ones stay fresh. A "CO"
// below 0 or above kMaxLegacyListCount gives false with Events empty, nothing sized. Raises
// nothing.
bool ReadManualEvents(std::string_view Text, TManualEventArray& Events, bool Compressed);

}  // namespace ostravix

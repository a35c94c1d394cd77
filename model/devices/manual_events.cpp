#include "model/devices/manual_events.h"

#include <exception>

#include "core/base/base64.h"
#include "core/base/compression.h"
#include "core/base/legacy_numbers.h"
#include "core/base/text_helpers.h"
#include "core/serialization/field_string_lookup.h"

namespace ostravix {
namespace {

constexpr std::string_view kEventPrefix = "EV";

// The event is read as far as it goes; false when it has no name or its old action text
// raised in the converter, which must not escape to the camera block being written.
bool ReadEvent(std::string_view value, TManualEvent& event) {
  if (value.empty()) return false;
  const auto [no, de, ea, ac] = PackedListFirstValues<4>(value, {"NO", "DE", "EA", "AC"});
  event.Name = String(no.value_or(""));
  event.Description = String(de.value_or(""));
  try {
    event.EventActions.Deserialize(Base64ToBytes(ea.value_or("")), ac.value_or(""), false);
  } catch (const std::exception&) {
    return false;
  }
  return !TrimView(event.Name).empty();
}

}  // namespace

bool ReadManualEvents(std::string_view Text, TManualEventArray& Events, bool Compressed) {
  Events.clear();
  const String inflated = Compressed ? DecompressTextFromBase64(Text) : String();
  const std::string_view text = Compressed ? std::string_view(inflated) : Text;
  const auto [co] = PackedListFirstValues<1>(text, {"CO"});
  int32_t count = 0;
  try {
    count = LegacyListCount(co.value_or(""));  // raises before anything is sized
  } catch (const std::exception&) {
    return false;
  }
  const std::vector<TPackedValue> entries = PackedListNumberedValues(text, kEventPrefix, count);
  Events.resize(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    if (!ReadEvent(entries[k].value_or(""), Events[k])) return false;
  }
  return true;
}

}  // namespace ostravix

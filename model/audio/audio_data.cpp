/*
 * Keeps the group list sorted and unique by name ignoring case, and holds the G.726 byte-order
 * switch together with its loader.
 */
#include "model/audio/audio_data.h"

#include <utility>

#include "core/base/text_helpers.h"
#include "core/config/config.h"

namespace ostravix {

// Starts True, so anything that reads it before the loader runs sees True.
std::atomic<bool> G726ReinterpretMIMEAsBigEndian{true};

int TAudioOutputDeviceGroupDataList::Compare(const TAudioOutputDeviceGroupData& a,
                                             const TAudioOutputDeviceGroupData& b) const {
  return CompareTextLocale(a.Name, b.Name);
}

// The name is looked up first. Because equal names compare equal, a replacement keeps its sorted
// place: with "Speakers" at index 1, adding "SPEAKERS" returns 1 and the stored name becomes
// "SPEAKERS".
int TAudioOutputDeviceGroupDataList::Add(TAudioOutputDeviceGroupData Data) {
  const int index = IndexOf(Data.Name);
  if (index < 0) return TSerializableSimpleDataList::Add(std::move(Data));
  Items(index) = std::move(Data);
  return index;
}

// The search uses the same comparison as Compare; a different order would make the bisection miss
// items.
int TAudioOutputDeviceGroupDataList::IndexOf(std::string_view Name) const {
  return BinarySearch(
      Name, [](const TAudioOutputDeviceGroupData& item, std::string_view name) { return CompareTextLocale(item.Name, name); },
      bsmExact);
}

// When no value is found, the loader reads the default, True.
void LoadG726ReinterpretMIMEAsBigEndian() {
  G726ReinterpretMIMEAsBigEndian.store(
      ReadRegistryBoolean("Software\\Quorvane\\Drivers\\Audio\\G726Endian", "ReinterpretMIMEAsBigEndian", true));
}

}  // namespace ostravix

// Field strings come from peers and from the registry: any text must unpack without a fault,
// count as it unpacks, and its non-empty items must pack and unpack back unchanged.
#include <cstdlib>
#include <string_view>

#include "core/serialization/field_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TStringArray items = UnpackStringList(text);
  if (PackedStringCount(text) != static_cast<int>(items.size())) std::abort();

  String room[3];
  const int copied = UnpackStringList(text, room);
  if (copied != static_cast<int>(std::min<size_t>(items.size(), 3))) std::abort();
  for (int i = 0; i < copied; ++i) {
    if (room[i] != items[i]) std::abort();
  }

  TStringArray nonEmpty;
  for (const String& s : items) {
    if (!s.empty()) nonEmpty.push_back(s);
  }
  if (UnpackStringList(PackStringList(nonEmpty)) != nonEmpty) std::abort();

  // Lookups with a key taken from the text itself.
  const std::string_view key = text.substr(0, text.find(':'));
  const String value = PackedListGetValue(text, key);
  if (PackedListHasKey(text, key) && value.empty() && StringArrayGetValue(items, key) != value) std::abort();
  return 0;
}

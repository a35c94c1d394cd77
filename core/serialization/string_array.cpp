/*
 * Writes the string array as one block: an Integer "Count", then String entries "Item0", "Item1"
 * and so on. Loading fills a separate array and moves it into Strings only after every read has
 * passed, so a failure leaves Strings as it was.
 */
#include "core/serialization/string_array.h"

#include <exception>

#include "core/serialization/comm_params.h"
#include "core/serialization/entry_count.h"

namespace ostravix {

TBytes TSerializableStringArray::Serialize() const {
  TCommParams block;
  block.CreateIntegerParam("Count", Count());
  for (size_t i = 0; i < Strings.size(); ++i) block.CreateStringParam("Item" + std::to_string(i), Strings[i]);
  return block.Serialize();
}

bool TSerializableStringArray::Deserialize(std::span<const uint8_t> data) {
  TCommParams block;
  if (!block.Deserialize(data.data(), data.size())) return false;
  try {
    const int32_t count = ReadEntryCount(block, "Count", true);
    // The count has already passed ReadEntryCount's check, so sizing the array from it is bounded
    // by the block.
    TStringArray items(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) items[i] = block.ReadStringParam("Item" + std::to_string(i), true);
    Strings = std::move(items);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix

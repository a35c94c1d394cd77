/*
 * Encodes the elements of the string and date-time lists. Each element becomes its own block with
 * one entry named "Data", written by the block's typed create call and read back by its typed
 * read. ItemBlock builds and flattens that block. ReadItem parses the element's bytes and turns a
 * failed parse or a throwing read into False, so a list load stops at that element.
 */
#include "core/serialization/serializable_lists.h"

#include "core/base/text_compare.h"

namespace ostravix {

namespace list_detail {

// Index 12 gives "REC12", with no padding. The list's save and load both take their entry names
// from here, so the two always agree.
std::string ItemName(int index) { return "REC" + std::to_string(index); }

}  // namespace list_detail

namespace {

constexpr std::string_view kDataName = "Data";

template <class Fill>
TBytes ItemBlock(Fill&& fill) {
  TCommParams block;
  fill(block);
  return block.ToBytes();
}

// Reads "Data" from an element's bytes with the block's typed read; false when it is
// missing or of another type.
template <class V, class Read>
bool ReadItem(std::span<const uint8_t> data, V& value, Read&& read) {
  TCommParams block;
  // The borrowed parse views data without copying it. The block lives only inside this call, so it
  // never outlasts the bytes it points into.
  if (!block.DeserializeBorrowed(data.data(), data.size())) return false;
  try {
    value = read(block);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int TSerializableStringList::Compare(const String& a, const String& b) const { return CompareText(a, b); }

TBytes TSerializableStringList::SerializeItem(const String& value) const {
  return ItemBlock([&](TCommParams& p) { p.CreateStringParam(kDataName, value); });
}

bool TSerializableStringList::DeserializeItem(String& value, std::span<const uint8_t> data) {
  return ReadItem(data, value, [](TCommParams& p) { return p.ReadStringParam(kDataName); });
}

// Three-way comparison on the stored Value: earlier gives -1, equal gives 0 and later gives 1.
int TSerializableDateTimeList::Compare(const TDateTime& a, const TDateTime& b) const {
  if (a.Value < b.Value) return -1;
  return a.Value > b.Value ? 1 : 0;
}

TBytes TSerializableDateTimeList::SerializeItem(const TDateTime& value) const {
  return ItemBlock([&](TCommParams& p) { p.CreateDateTimeParam(kDataName, value); });
}

bool TSerializableDateTimeList::DeserializeItem(TDateTime& value, std::span<const uint8_t> data) {
  return ReadItem(data, value, [](TCommParams& p) { return p.ReadDateTimeParam(kDataName); });
}

}  // namespace ostravix

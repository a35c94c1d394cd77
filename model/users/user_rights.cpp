#include "model/users/user_rights.h"

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "core/base/compression.h"
#include "core/base/text_compare.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/field_strings.h"
#include "core/base/legacy_numbers.h"

namespace ostravix {
namespace {

using TItemValue = std::optional<std::string_view>;

constexpr std::string_view kEntryPrefix = "REC";
constexpr std::string_view kRightsKey = "SystemObjectsRights";

// An item's key is the text before its first colon: for keys without a colon that finds
// the same items as PackedListGetValue. The walks below look at each item once and copy
// nothing, since a text inflated from a peer's few bytes may hold millions of items.
std::optional<size_t> KeyEnd(std::string_view item) {
  const size_t colon = item.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return colon;
}

// The values of the first items of the given keys (A-Z case ignored).
template <size_t N>
std::array<TItemValue, N> FirstValues(std::string_view text, const std::array<std::string_view, N>& keys) {
  std::array<TItemValue, N> values;
  size_t missing = N;
  ForEachPackedString(text, [&](std::string_view item) {
    const auto end = KeyEnd(item);
    if (!end) return true;
    for (size_t i = 0; i < N; ++i) {
      if (!values[i] && TextEquals(item.substr(0, *end), keys[i])) {
        values[i] = item.substr(*end + 1);
        --missing;
      }
    }
    return missing > 0;
  });
  return values;
}

// k for a key "REC<k>" spelt as the writer spells it (no sign, no leading zero); 0 for any
// other key, so "REC01" never answers for "REC1".
int32_t EntryNumber(std::string_view key) {
  if (key.size() <= kEntryPrefix.size() || !TextEquals(key.substr(0, kEntryPrefix.size()), kEntryPrefix)) return 0;
  const std::string_view digits = key.substr(kEntryPrefix.size());
  if (digits.front() < '1' || digits.front() > '9') return 0;
  int32_t k = 0;
  return TryParseLegacyInteger(digits, k) ? k : 0;
}

// The value of the first "REC<k>" item for each k from 1 to count, at index k - 1.
std::vector<TItemValue> EntryValues(std::string_view text, int32_t count) {
  std::vector<TItemValue> entries(static_cast<size_t>(count));
  int32_t missing = count;
  ForEachPackedString(text, [&](std::string_view item) {
    const auto end = KeyEnd(item);
    if (!end) return true;
    const int32_t k = EntryNumber(item.substr(0, *end));
    if (k >= 1 && k <= count && !entries[k - 1]) {
      entries[k - 1] = item.substr(*end + 1);
      --missing;
    }
    return missing > 0;
  });
  return entries;
}

// False, entry untouched, when the value is empty or its "RT" is not a number.
bool ReadEntry(std::string_view value, TSystemObjectRightsData& entry) {
  if (value.empty()) return false;
  const auto [rt, od, on] = FirstValues<3>(value, {"RT", "OD", "ON"});
  int32_t right = 0;
  if (!TryParseLegacyInteger(rt.value_or(""), right)) return false;
  entry.Right = static_cast<TUserRightType>(static_cast<uint8_t>(right));
  entry.ObjQUIDs = String(od.value_or(""));
  entry.ObjNames = String(on.value_or(""));
  return true;
}

void SaveRights(TCommParams& block, const TSystemObjectsRightsList& rights) {
  block.CreateStringParam(kRightsKey, SystemObjectsRightsToText(rights.Rights, true));
}

// A block that does not parse reads as empty: readStrings sees no values and the rights
// read from an empty text.
template <class ReadStrings>
bool LoadExtendedInfo(std::span<const uint8_t> data, TSystemObjectsRightsList& rights, ReadStrings&& readStrings) {
  try {
    TCommParams block;
    block.DeserializeBorrowed(data.data(), data.size());
    readStrings(block);
    return TextToSystemObjectsRights(block.ReadStringParam(kRightsKey, true), rights.Rights, true);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

String SystemObjectsRightsToText(std::span<const TSystemObjectRightsData> Rights, bool Compress) {
  std::vector<String> items;
  items.reserve(Rights.size() + 1);
  items.push_back("CO:" + std::to_string(Rights.size()));
  for (size_t k = 0; k < Rights.size(); ++k) {
    const TSystemObjectRightsData& right = Rights[k];
    const String fields[] = {"RT:" + std::to_string(static_cast<int>(right.Right)), "OD:" + right.ObjQUIDs,
                             "ON:" + right.ObjNames};
    items.push_back(String(kEntryPrefix) + std::to_string(k + 1) + ":" + PackStringList(fields));
  }
  const String text = PackStringList(items);
  return Compress ? CompressTextToBase64(text) : text;
}

bool TextToSystemObjectsRights(std::string_view Text, std::vector<TSystemObjectRightsData>& Rights, bool Decompress) {
  Rights.clear();
  try {
    const String inflated = Decompress ? DecompressTextFromBase64(Text) : String();
    const std::string_view text = Decompress ? std::string_view(inflated) : Text;
    const auto [co] = FirstValues<1>(text, {"CO"});
    const int32_t count = LegacyListCount(co.value_or(""));  // raises before anything is sized
    const std::vector<TItemValue> entries = EntryValues(text, count);
    Rights.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
      if (!ReadEntry(entries[k].value_or(""), Rights[k])) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TBytes TExtendedUserInfo::Serialize() const {
  TCommParams block;
  block.CreateStringParam("User", User);
  block.CreateStringParam("Groups", Groups);
  SaveRights(block, SystemObjectsRights);
  return block.ToBytes();
}

bool TExtendedUserInfo::Deserialize(std::span<const uint8_t> data) {
  return LoadExtendedInfo(data, SystemObjectsRights, [this](TCommParams& block) {
    User = block.ReadStringParam("User", true);
    Groups = block.ReadStringParam("Groups", true);
  });
}

TBytes TExtendedUserGroupInfo::Serialize() const {
  TCommParams block;
  block.CreateStringParam("Group", Group);
  SaveRights(block, SystemObjectsRights);
  return block.ToBytes();
}

bool TExtendedUserGroupInfo::Deserialize(std::span<const uint8_t> data) {
  return LoadExtendedInfo(data, SystemObjectsRights,
                          [this](TCommParams& block) { Group = block.ReadStringParam("Group", true); });
}

}  // namespace ostravix

/*
 * Converts per-object rights to and from their legacy text, and stores that text with user or
 * group names as string parameters of a TCommParams block. SystemObjectsRightsToText writes a
 * count item, then one numbered item per right, and can compress the result.
 * TextToSystemObjectsRights reverses this and reads each entry through ReadEntry. Serialize writes
 * the own strings, then the always-compressed rights through SaveRights. Deserialize goes through
 * LoadExtendedInfo, which parses the block, lets a lambda read the own strings, then decompresses
 * the rights, turning any exception into false.
 */
#include "model/users/user_rights.h"

#include <exception>
#include <string>

#include "core/base/compression.h"
#include "core/serialization/comm_params.h"
#include "core/base/legacy_numbers.h"
#include "core/serialization/field_string_lookup.h"
#include "core/serialization/field_strings.h"

namespace ostravix {
namespace {

// Entry k is keyed by this prefix plus k + 1, so the first right is "REC1"; the reader passes the
// same prefix to PackedListNumberedValues.
constexpr std::string_view kEntryPrefix = "REC";
constexpr std::string_view kRightsKey = "SystemObjectsRights";

// False, entry untouched, when the value is empty or its "RT" is not a number.
bool ReadEntry(std::string_view value, TSystemObjectRightsData& entry) {
  if (value.empty()) return false;
  // Only the first value of each key counts; a key absent from the value gives an empty optional,
  // read below as an empty string.
  const auto [rt, od, on] = PackedListFirstValues<3>(value, {"RT", "OD", "ON"});
  int32_t right = 0;
  if (!TryParseLegacyInteger(rt.value_or(""), right)) return false;
  // Only the low byte of the parsed number is kept, so 260 becomes ordinal 4.
  entry.Right = static_cast<TUserRightType>(static_cast<uint8_t>(right));
  entry.ObjQUIDs = String(od.value_or(""));
  entry.ObjNames = String(on.value_or(""));
  return true;
}

void SaveRights(TCommParams& block, const TSystemObjectsRightsList& rights) {
  // Always compressed, matching LoadExtendedInfo, which reads with Decompress true.
  block.CreateStringParam(kRightsKey, SystemObjectsRightsToText(rights.Rights, true));
}

// A block that does not parse reads as empty: readStrings sees no values and the rights
// read from an empty text.
template <class ReadStrings>
bool LoadExtendedInfo(std::span<const uint8_t> data, TSystemObjectsRightsList& rights, ReadStrings&& readStrings) {
  try {
    TCommParams block;
    block.DeserializeBorrowed(data.data(), data.size());
    // The own strings are read before the rights, so a rights text that fails without an exception
    // still leaves them set.
    readStrings(block);
    return TextToSystemObjectsRights(block.ReadStringParam(kRightsKey, true), rights.Rights, true);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

String SystemObjectsRightsToText(std::span<const TSystemObjectRightsData> Rights, bool Compress) {
  std::vector<String> items;
  // One slot for the "CO" item plus one per right.
  items.reserve(Rights.size() + 1);
  items.push_back("CO:" + std::to_string(Rights.size()));
  for (size_t k = 0; k < Rights.size(); ++k) {
    const TSystemObjectRightsData& right = Rights[k];
    const String fields[] = {"RT:" + std::to_string(static_cast<int>(right.Right)), "OD:" + right.ObjQUIDs,
                             "ON:" + right.ObjNames};
    // The numbering starts at 1, and the inner field string is nested whole as this item's value.
    items.push_back(String(kEntryPrefix) + std::to_string(k + 1) + ":" + PackStringList(fields));
  }
  const String text = PackStringList(items);
  return Compress ? CompressTextToBase64(text) : text;
}

bool TextToSystemObjectsRights(std::string_view Text, std::vector<TSystemObjectRightsData>& Rights, bool Decompress) {
  Rights.clear();
  try {
    // inflated owns the decompressed text so the view below stays valid; without Decompress it
    // stays empty and the view is the caller's Text.
    const String inflated = Decompress ? DecompressTextFromBase64(Text) : String();
    const std::string_view text = Decompress ? std::string_view(inflated) : Text;
    const auto [co] = PackedListFirstValues<1>(text, {"CO"});
    const int32_t count = LegacyListCount(co.value_or(""));  // raises before anything is sized
    // Gives count slots, index k for "REC<k+1>", so entries[k] below is always in range.
    const std::vector<TPackedValue> entries = PackedListNumberedValues(text, kEntryPrefix, count);
    // Sized only after the count was accepted; a failing entry then leaves the earlier rights
    // filled and the later ones default.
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
  // The rights go last, after the own strings.
  SaveRights(block, SystemObjectsRights);
  return block.ToBytes();
}

bool TExtendedUserInfo::Deserialize(std::span<const uint8_t> data) {
  // The lambda fills this object's own strings from the parsed block; the rights are read
  // afterwards by LoadExtendedInfo.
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

// Per-object rights (which maps, cameras, web pages ... a user or group may use for each kind
// of right), their legacy text, and the extended information of users and groups that
// carries them.
//
// Legacy rights text: a field string (core/serialization/field_strings.h) of "CO:<n>", then
// for k = 1 ... n (numbered from 1) "REC<k>:" followed by the field string of "RT:<ordinal
// of Right>", "OD:<ObjQUIDs>", "ON:<ObjNames>". [] is "4-CO:0"; one right {urMaps, "a",
// "b"} is "4-CO:123-REC1:4-RT:14-OD:a4-ON:b". Items are found by key and ":", A-Z case
// ignored, the first of a key winning; numbers are read by core/base/legacy_numbers.h.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/base/text_helpers.h"
#include "core/base/types.h"
#include "core/serialization/serializable_lists.h"
#include "model/users/user_data.h"

namespace ostravix {

// One right over a set of objects, given by identifiers and names in a form the clients
// choose.
struct TSystemObjectRightsData {
  TUserRightType Right = urNone;
  String ObjQUIDs;
  String ObjNames;

  bool operator==(const TSystemObjectRightsData&) const = default;
};

// Travels only as the legacy text, never by field list.
struct TSystemObjectsRightsList {
  std::vector<TSystemObjectRightsData> Rights;

  bool operator==(const TSystemObjectsRightsList&) const = default;
};

// The legacy text of Rights (see the top of this file); when Compress, its compressed
// Base64 form (UTF-8, zlib, Base64).
String SystemObjectsRightsToText(std::span<const TSystemObjectRightsData> Rights, bool Compress);

// Reads Rights back from the text, inflated first when Decompress (a text that does not
// inflate reads as empty). "CO" that is not a number counts 0; Rights is sized to it and
// entry k read from "REC<k>", "RT" a strict number whose low byte is kept. True when every
// entry was read. False at the first entry that is missing or empty or whose "RT" is not a
// number: the entries before it stay filled, the rest empty. A "CO" below 0 or above
// kMaxLegacyListCount gives False with Rights empty, nothing sized.
bool TextToSystemObjectsRights(std::string_view Text, std::vector<TSystemObjectRightsData>& Rights, bool Decompress);

// Own keys: "User" String, "Groups" String, "SystemObjectsRights" String (the rights'
// legacy text, always compressed).
struct TExtendedUserInfo {
  String User;
  String Groups;
  TSystemObjectsRightsList SystemObjectsRights;

  bool operator==(const TExtendedUserInfo&) const = default;

  TBytes Serialize() const;
  // Bytes that do not parse read as an empty block; absent or mistyped strings read empty.
  // Answers the rights reader's result (decompressing); false on an exception.
  bool Deserialize(std::span<const uint8_t> data);
};

// Own keys: "Group" String, "SystemObjectsRights" String (as above).
struct TExtendedUserGroupInfo {
  String Group;
  TSystemObjectsRightsList SystemObjectsRights;

  bool operator==(const TExtendedUserGroupInfo&) const = default;

  TBytes Serialize() const;
  bool Deserialize(std::span<const uint8_t> data);
};

// Extended-info lists keep themselves sorted by the item's name (CompareTextLocale), from
// construction on; names equal ignoring case are all kept, next to each other. Items travel
// by their own keys.
template <class T, String T::*Name>
class TExtendedInfoList : public TSerializableSimpleDataList<T> {
public:
  TExtendedInfoList() { this->SetSorted(true); }

  int Compare(const T& a, const T& b) const override { return CompareTextLocale(a.*Name, b.*Name); }
  TBytes SerializeItem(const T& value) const override { return value.Serialize(); }
  bool DeserializeItem(T& value, std::span<const uint8_t> data) override { return value.Deserialize(data); }
};

class TExtendedUserInfoList : public TExtendedInfoList<TExtendedUserInfo, &TExtendedUserInfo::User> {};
class TExtendedUserGroupInfoList : public TExtendedInfoList<TExtendedUserGroupInfo, &TExtendedUserGroupInfo::Group> {};

}  // namespace ostravix

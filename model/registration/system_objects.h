// System objects: the one generic description of every registered thing of the product
// family (camera, I/O device, user, map, LPR list, server ...): a type, a 16-byte
// identifier, a name, a description, the group it belongs to and an opaque data block.
//
// Two forms of an identifier meet here: blocks with own keys carry its 16 stored bytes
// (the object item below, request identifiers), field lists its 36-character text (the
// group and identifier lists, and the commands that travel by field list).
//
// Object item block (TSystemObjectData), own keys in this order:
//   "ObjectType" Integer (ordinal) | "ObjectQUID" Bytes (16) | "ObjectName" String |
//   "ObjectDescription" String | "ObjectGroup" Bytes (16) | "ObjectData" Bytes
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/enum_set.h"
#include "core/serialization/quid.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "model/registration/quid_indexed_dictionary.h"

namespace ostravix {

QRV_ENUM(TSystemObjectType, uint8_t, soUnknown, soCamera, soAudioOutputDeviceGroup, soIODevice, soAlertContact,
         soAlertGroup, soUser, soUserGroup, soScreenStyle, soMap, soGlobalEvent, soScheduledEvent,
         soAnalyticsConfiguration, soLPRConfiguration, soLPRList, soUserScreenView, soPublicScreenView, soLPREvent,
         soLPRPlate, soWebPage, soFailoverMonitor, soLPRPlateCategoryGroup, soCameraGroup, soOperationalMap,
         soQuorvaneServer);

using TSystemObjectTypeArray = std::vector<TSystemObjectType>;
using TSystemObjectTypes = TSet<TSystemObjectType>;

// The wire keyword of a type ("CAMERA", "WEBPAGE", "SERVER"); empty for soUnknown and for a
// value outside the enumeration.
std::string_view SystemObjectTypeToKeyword(TSystemObjectType objectType);

QRV_ENUM(TSystemObjectUpdateType, uint8_t, souNone, souAdded, souModified, souDeleted);
// The whole registration, or what one user may see.
QRV_ENUM(TSystemObjectQueryType, uint8_t, sqRegistration, sqUser);
// What a listing carries besides each object's identity.
QRV_ENUM(TSystemObjectRegistrationGetSystemObjectsDataType, uint8_t, odNoData, odData, odExtendedColumns);

struct TSystemObjectData {
  TSystemObjectType ObjectType = soUnknown;
  TQUID ObjectQUID;
  String ObjectName;
  String ObjectDescription;
  TQUID ObjectGroup;  // all zero when the object belongs to no group
  TBytes ObjectData;  // a record of the object's own module, carried as it is

  bool operator==(const TSystemObjectData&) const = default;

  // The item block (see the top of this file). Nothing is caught: an exception while
  // writing passes to the caller.
  void SaveParams(TCommParams& params) const;
  TBytes Serialize() const;
  // Reads ObjectQUID (not 16 bytes: all zero), then the required ObjectType (low byte),
  // ObjectName, ObjectDescription and ObjectData, then ObjectGroup like ObjectQUID. A
  // required key missing or of another type ends the load with false: the fields read
  // before it keep their new values, the later ones are not read. Bytes that do not parse
  // load like an empty block.
  bool LoadParams(TCommParams& params);
  bool Deserialize(std::span<const uint8_t> data);
};

struct TSystemObjectGroupData {
  QRV_RECORD(TSystemObjectGroupData,
             QRV_F(QUID),
             QRV_F(Name),
             QRV_F(Parent));
  TQUID QUID;
  String Name;
  TQUID Parent;  // the parent group

  bool operator==(const TSystemObjectGroupData&) const = default;
};

struct TSystemObjectID {
  QRV_RECORD(TSystemObjectID,
             QRV_F(ObjectQUID),
             QRV_F(ObjectName));
  TQUID ObjectQUID;
  String ObjectName;

  bool operator==(const TSystemObjectID&) const = default;
};

// Camera groups by identifier.
using TSystemObjectGroupDataDictionary = TQUIDIndexedDictionary<TSystemObjectGroupData>;

// System objects, items by the own-key block, with an index of the camera-group items.
//
// Add, Insert, Delete, Clear and Assign keep the index equal to the list's camera groups:
// one entry per soCameraGroup item, keyed by its ObjectQUID, with QUID = ObjectQUID, Name =
// ObjectName, Parent = ObjectGroup. Writing an item in place (Items) or Extract bypass it.
// A camera group whose identifier is indexed already is refused (EDuplicateItem) before
// anything changes, so a load of a list that repeats a group answers false with list and
// index still equal.
//
// When sorted, items are ordered by type keyword, then identifier text, ignoring case;
// items without an identifier by keyword, the zero identifier's text and name.
class TSystemObjectDataList : public TSerializableSimpleDataList<TSystemObjectData> {
public:
  TSystemObjectDataList() = default;
  TSystemObjectDataList(const TSystemObjectDataList&) = delete;
  TSystemObjectDataList& operator=(const TSystemObjectDataList&) = delete;

  int Add(TSystemObjectData data) override;
  // Builds the item and adds it through Add above.
  int Add(TSystemObjectType objectType, const TQUID& objectQUID, const TBytes& objectData, const TQUID& objectGroup,
          const String& objectDescription, const String& objectName);
  void Insert(int index, TSystemObjectData data) override;
  void Clear() override;
  // An index outside 0 .. Count - 1 does nothing.
  void Delete(int index) override;
  // Clear, then a copy of each of source's items in its order through the six-argument
  // Add, with sorting off meanwhile; the previous sorting is restored even when an Add
  // raises. A null source only clears.
  using TSerializableSimpleDataList<TSystemObjectData>::Assign;
  void Assign(const TSimpleDataList<TSystemObjectData>* source) override;

  int Compare(const TSystemObjectData& a, const TSystemObjectData& b) const override;

  TBytes SerializeItem(const TSystemObjectData& value) const override;
  bool DeserializeItem(TSystemObjectData& value, std::span<const uint8_t> data) override;

  const TSystemObjectGroupDataDictionary& GroupIndex() const { return groupIndex_; }

private:
  // Indexes a camera group (EDuplicateItem when present), then runs store, which places the
  // item in the list; the entry is withdrawn again when store raises.
  template <class Store>
  auto IndexedStore(const TSystemObjectData& data, Store&& store);

  TSystemObjectGroupDataDictionary groupIndex_;
};

class TSystemObjectGroupDataList : public TSerializableSimpleDataList<TSystemObjectGroupData> {};

class TSystemObjectIDList : public TSerializableSimpleDataList<TSystemObjectID> {};

}  // namespace ostravix

// The VCA engine's own lists: the configured zones and object classes it names events and
// objects by, the objects seen in the last metadata blocks, and the events still open.
#pragma once

#include <cstdint>

#include "core/base/data_list.h"
#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "server/configuration/analytics_vca_classes.h"
#include "server/configuration/analytics_vca_zones.h"

namespace ostravix {

// The configured zones sent to the SDK.
class TVCAEngineZoneList : public TSimpleDataList<TAnalyticsVCAZone> {
public:
  // The Name of the first zone with that ID; empty when none.
  String LocateRuleName(int32_t ID) const;
};

// The enabled object classes sent to the SDK.
class TVCAEngineObjectClassificationList : public TSimpleDataList<TAnalyticsVCAClassObject> {
public:
  // The Name of the first class with that ClsObjectId; when none, the text "IDS_45000"
  // ("Não classificado") for -1 and "IDS_45007" ("Desconhecido") for any other ID.
  String LocateClassificationName(int32_t ID) const;
};

struct TVCAEngineObjectsClassInformation {
  int32_t ID = 0;
  int32_t ObjectClass = 0;
  int32_t Age = 0;  // metadata blocks since last seen
  TRect Position;
};

// Objects of the last metadata blocks: an object is forgotten after three blocks without it.
class TVCAEngineObjectsList : public TSimpleDataList<TVCAEngineObjectsClassInformation> {
public:
  // Replaces the entry with the same ID, else appends.
  int Add(TVCAEngineObjectsClassInformation Value) override;
  // The index of the entry with that ID; -1 when none.
  int Locate(int32_t ID) const;
  // The ObjectClass of that ID; -1 when unknown.
  int32_t LocateObjectClassID(int32_t ID) const;
  // Every Age + 1.
  void UpdateAge();
  // Removes every entry whose Age is above 2.
  void ClearOld();
};

struct TVCAEngineEventData {
  int32_t ID = 0;
  int32_t ObjID = 0;
};

// Events from their status-1 report to their status-3 report.
class TVCAEngineEventDataList : public TSimpleDataList<TVCAEngineEventData> {
public:
  // Only when the ID is not present.
  void AddEvent(int32_t ID, int32_t ObjID);
  void RemoveEvent(int32_t ID);
  // The index of that ID; -1 when none.
  int LocateEvent(int32_t ID) const;
  bool ObjectHasEvent(int32_t ObjID) const;
};

}  // namespace ostravix

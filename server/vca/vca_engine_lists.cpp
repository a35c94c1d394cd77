/*
 * Provides linear lookups over the VCA engine's lists: zone and class names by ID, per-object ages
 * that let objects lapse after missed metadata blocks, and the set of open events keyed by event
 * ID. The reader ages and prunes objects before it adds a block's objects, so an object seen again
 * goes back to Age 0.
 */
#include "server/vca/vca_engine_lists.h"

#include "core/i18n/translation_data.h"

namespace ostravix {

String TVCAEngineZoneList::LocateRuleName(int32_t ID) const {
  for (const TAnalyticsVCAZone& zone : *this) {
    if (zone.ID == ID) return zone.Name;
  }
  return {};
}

String TVCAEngineObjectClassificationList::LocateClassificationName(int32_t ID) const {
  for (const TAnalyticsVCAClassObject& cls : *this) {
    if (cls.ClsObjectId == ID) return cls.Name;
  }
  // With no match, a localized text is returned, chosen by whether ID is -1, the value
  // LocateObjectClassID gives for an unknown object.
  return GetLocalizedText(ID == -1 ? "IDS_45000" : "IDS_45007");
}

int TVCAEngineObjectsList::Add(TVCAEngineObjectsClassInformation Value) {
  const int index = Locate(Value.ID);
  if (index < 0) return TSimpleDataList::Add(Value);
  // Overwrites the whole record, so Age goes back to 0 and ObjectClass and Position take the new
  // values.
  Items(index) = Value;
  return index;
}

int TVCAEngineObjectsList::Locate(int32_t ID) const {
  return IndexOfMatch(ID, [](const TVCAEngineObjectsClassInformation& o, int32_t id) { return o.ID == id; });
}

int32_t TVCAEngineObjectsList::LocateObjectClassID(int32_t ID) const {
  const int index = Locate(ID);
  return index >= 0 ? Items(index).ObjectClass : -1;
}

void TVCAEngineObjectsList::UpdateAge() {
  for (TVCAEngineObjectsClassInformation& o : *this) ++o.Age;
}

void TVCAEngineObjectsList::ClearOld() {
  // Walks backwards so that Delete never shifts an entry that has not yet been visited.
  for (int i = Count() - 1; i >= 0; --i) {
    // An object added at Age 0 reaches 3 after three UpdateAge calls without being seen, and is
    // dropped at that point.
    if (Items(i).Age > 2) Delete(i);
  }
}

void TVCAEngineEventDataList::AddEvent(int32_t ID, int32_t ObjID) {
  // A duplicate event ID is ignored, so the first ObjID is kept.
  if (LocateEvent(ID) < 0) Add({ID, ObjID});
}

void TVCAEngineEventDataList::RemoveEvent(int32_t ID) {
  const int index = LocateEvent(ID);
  if (index >= 0) Delete(index);
}

int TVCAEngineEventDataList::LocateEvent(int32_t ID) const {
  return IndexOfMatch(ID, [](const TVCAEngineEventData& e, int32_t id) { return e.ID == id; });
}

bool TVCAEngineEventDataList::ObjectHasEvent(int32_t ObjID) const {
  return IndexOfMatch(ObjID, [](const TVCAEngineEventData& e, int32_t id) { return e.ObjID == id; }) >= 0;
}

}  // namespace ostravix

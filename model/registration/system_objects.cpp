/*
 * Gives each object type a keyword, encodes one system object as a block of named parameters, and
 * keeps a list of them ordered by keyword and identifier text. The list mirrors camera-group items
 * into groupIndex_ keyed by identifier: Add and Insert pass through IndexedStore, Delete and Clear
 * drop entries, and Assign rebuilds through Add.
 */
#include "model/registration/system_objects.h"

#include <array>
#include <exception>
#include <utility>

#include "core/base/text_helpers.h"
#include "model/registration/registration_params.h"

namespace ostravix {
namespace {

struct TKeywordRow {
  TSystemObjectType Type;
  std::string_view Keyword;
};

// Row i must hold the type of ordinal i, as the static_asserts below enforce, so a new type needs
// its row in the matching place.
constexpr std::array<TKeywordRow, 25> kKeywords = {{
    {soUnknown, ""},
    {soCamera, "CAMERA"},
    {soAudioOutputDeviceGroup, "AUDIO_OUTPUT_DEVICE_GROUP"},
    {soIODevice, "IO_DEVICE"},
    {soAlertContact, "ALERT_CONTACT"},
    {soAlertGroup, "ALERT_GROUP"},
    {soUser, "USER"},
    {soUserGroup, "USER_GROUP"},
    {soScreenStyle, "SCREEN_STYLE"},
    {soMap, "MAP"},
    {soGlobalEvent, "GLOBAL_EVENT"},
    {soScheduledEvent, "SCHEDULED_EVENT"},
    {soAnalyticsConfiguration, "ANALYTICS_CONFIGURATION"},
    {soLPRConfiguration, "LPR_CONFIGURATION"},
    {soLPRList, "LPR_LIST"},
    {soUserScreenView, "USER_SCREEN_VIEW"},
    {soPublicScreenView, "PUBLIC_SCREEN_VIEW"},
    {soLPREvent, "LPR_EVENT"},
    {soLPRPlate, "LPR_PLATE"},
    {soWebPage, "WEBPAGE"},
    {soFailoverMonitor, "FAILOVER_MONITOR"},
    {soLPRPlateCategoryGroup, "LPR_PLATE_CATEGORY_GROUP"},
    {soCameraGroup, "CAMERA_GROUP"},
    {soOperationalMap, "OPERATIONAL_MAP"},
    {soQuorvaneServer, "SERVER"},
}};

// Runs at compile time and checks that row i carries ordinal i, which lets
// SystemObjectTypeToKeyword index the table directly.
constexpr bool RowsInOrdinalOrder() {
  for (size_t i = 0; i < kKeywords.size(); ++i) {
    if (static_cast<size_t>(kKeywords[i].Type) != i) return false;
  }
  return true;
}
static_assert(kKeywords.size() == EnumCount<TSystemObjectType>(), "one keyword per object type");
static_assert(RowsInOrdinalOrder(), "keyword rows in ordinal order");

// Keyword, then identifier text, then the name only when the identifier is empty; two unidentified
// cameras therefore compare by name.
String SortKey(const TSystemObjectData& data) {
  String key(SystemObjectTypeToKeyword(data.ObjectType));
  key += data.ObjectQUID.ToString();
  if (data.ObjectQUID.IsEmpty()) key += data.ObjectName;
  return key;
}

// Puts the previous sorting back when an Assign ends, however it ends.
class TSortingRestorer {
public:
  explicit TSortingRestorer(TSystemObjectDataList& list) : list_(list), sorted_(list.Sorted()) {}
  ~TSortingRestorer() { list_.SetSorted(sorted_); }
  TSortingRestorer(const TSortingRestorer&) = delete;
  TSortingRestorer& operator=(const TSortingRestorer&) = delete;

private:
  TSystemObjectDataList& list_;
  bool sorted_;
};

}  // namespace

std::string_view SystemObjectTypeToKeyword(TSystemObjectType objectType) {
  // The low byte is the ordinal: soCamera, ordinal 1, gives "CAMERA"; an ordinal of 25 or more
  // lies past the table and gives an empty view instead of being indexed.
  const size_t ordinal = static_cast<uint8_t>(objectType);
  return ordinal < kKeywords.size() ? kKeywords[ordinal].Keyword : std::string_view{};
}

// Keys in order ObjectType, ObjectQUID, ObjectName, ObjectDescription, ObjectGroup, ObjectData;
// both identifiers go as their stored bytes.
void TSystemObjectData::SaveParams(TCommParams& params) const {
  params.CreateIntegerParam("ObjectType", ObjectType);
  WriteQUIDParam(params, "ObjectQUID", ObjectQUID);
  params.CreateStringParam("ObjectName", ObjectName);
  params.CreateStringParam("ObjectDescription", ObjectDescription);
  WriteQUIDParam(params, "ObjectGroup", ObjectGroup);
  params.CreateBytesParam("ObjectData", ObjectData);
}

TBytes TSystemObjectData::Serialize() const {
  TCommParams block;
  SaveParams(block);
  return block.ToBytes();
}

bool TSystemObjectData::LoadParams(TCommParams& params) {
  try {
    // ObjectQUID and ObjectGroup are optional: their answers are ignored, so a missing or
    // wrong-length value leaves them cleared. The other four raise when absent.
    ReadQUIDParam(params, "ObjectQUID", ObjectQUID);
    ObjectType = ReadEnumParam<TSystemObjectType>(params, "ObjectType");
    ObjectName = params.ReadStringParam("ObjectName");
    ObjectDescription = params.ReadStringParam("ObjectDescription");
    ObjectData = params.ReadBytesParam("ObjectData");
    ReadQUIDParam(params, "ObjectGroup", ObjectGroup);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TSystemObjectData::Deserialize(std::span<const uint8_t> data) {
  TCommParams block;
  block.DeserializeBorrowed(data.data(), data.size());
  return LoadParams(block);
}

// Only soCameraGroup items enter groupIndex_. The entry goes in before store runs, so that when
// store raises it is taken back out before rethrowing, keeping index and list in step.
template <class Store>
auto TSystemObjectDataList::IndexedStore(const TSystemObjectData& data, Store&& store) {
  if (data.ObjectType != soCameraGroup) return store();
  const TQUID key = data.ObjectQUID;  // store may move data away
  groupIndex_.Add(key, TSystemObjectGroupData{key, data.ObjectName, data.ObjectGroup});
  try {
    return store();
  } catch (...) {
    groupIndex_.Remove(key);
    throw;
  }
}

int TSystemObjectDataList::Add(TSystemObjectData data) {
  return IndexedStore(data, [&] { return TSerializableSimpleDataList::Add(std::move(data)); });
}

int TSystemObjectDataList::Add(TSystemObjectType objectType, const TQUID& objectQUID, const TBytes& objectData,
                               const TQUID& objectGroup, const String& objectDescription, const String& objectName) {
  // Parameters come in a different order from the record's fields; they are placed as type,
  // identifier, name, description, group, data.
  return Add(TSystemObjectData{objectType, objectQUID, objectName, objectDescription, objectGroup, objectData});
}

void TSystemObjectDataList::Insert(int index, TSystemObjectData data) {
  IndexedStore(data, [&] { TSerializableSimpleDataList::Insert(index, std::move(data)); });
}

void TSystemObjectDataList::Clear() {
  TSerializableSimpleDataList::Clear();
  groupIndex_.Clear();
}

// Out-of-range indexes are ignored; the index entry is removed while the item is still readable,
// before the base delete.
void TSystemObjectDataList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  const TSystemObjectData& item = Items(index);
  if (item.ObjectType == soCameraGroup) groupIndex_.Remove(item.ObjectQUID);
  TSerializableSimpleDataList::Delete(index);
}

void TSystemObjectDataList::Assign(const TSimpleDataList<TSystemObjectData>* source) {
  // Checked before Clear, which would otherwise empty the source being copied.
  if (source == this) return;
  Clear();
  if (source == nullptr) return;
  TSortingRestorer restorer(*this);
  // Sorting is off while copying; the restorer sets the previous flag back when Assign returns or
  // raises. Each item passes through Add, so camera groups are indexed again.
  SetSorted(false);
  for (const TSystemObjectData& item : *source) {
    Add(item.ObjectType, item.ObjectQUID, item.ObjectData, item.ObjectGroup, item.ObjectDescription, item.ObjectName);
  }
}

int TSystemObjectDataList::Compare(const TSystemObjectData& a, const TSystemObjectData& b) const {
  return CompareTextLocale(SortKey(a), SortKey(b));
}

TBytes TSystemObjectDataList::SerializeItem(const TSystemObjectData& value) const { return value.Serialize(); }

bool TSystemObjectDataList::DeserializeItem(TSystemObjectData& value, std::span<const uint8_t> data) {
  return value.Deserialize(data);
}

}  // namespace ostravix

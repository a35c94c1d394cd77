/*
 * Turns one block of VCA SDK metadata into reports to the target. Read clamps the length and
 * tokenizes the buffer, then ParseVCAMetadata searches the sections in a fixed order and hands on
 * status, zones, objects, events and counters. Objects are read and recorded in recent_ before
 * events, so zone events can look up an object's class and box. open_ is updated while events are
 * read, and after that it sets each object's Alarmed flag. Coordinates arrive in 0..65535 units
 * and are scaled to the analysis size, which is reread from the configuration for each block.
 */
#include "server/vca/vca_metadata_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "core/base/text_compare.h"
#include "core/i18n/translation_data.h"
#include "server/vca/vca_clock.h"

namespace ostravix {

namespace {

constexpr double kSquareFeetPerSquareMetre = 10.7639;
constexpr double kFeetPerMetre = 3.2808399;

constexpr uint8_t kStatusNotReady = 1;
constexpr uint8_t kStatusProcessing = 2;
constexpr int32_t kEventOpened = 1;
constexpr int32_t kEventClosed = 3;
constexpr int32_t kEventInstant = 4;

// round(), halves to even in the default rounding mode; a result beyond 32 bits raises, as
// the original's Round does, and so discards the object.
int32_t RoundHalfEven(double Value) {
  const double rounded = std::nearbyint(Value);
  // The negated test also rejects NaN, which compares false against both bounds.
  if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) throw std::range_error("Invalid floating point operation");
  return int32_t(rounded);
}

// Maps 0..65535 onto 0..Size-1 and truncates. With Size 640, 32768 gives trunc(319.505) = 319.
int32_t ToPixels(int32_t Units, int32_t Size) { return int32_t(std::trunc(Units / 65535.0 * (Size - 1))); }

// <pt><x>1</x><y>2</y></pt>
constexpr int kTokensPerPoint = 8;

}  // namespace

void TVCAMetadataReader::Read(std::span<const uint8_t> Buffer, int64_t Length) {
  // The SDK's length is not trusted past the buffer it was given.
  const int64_t length = std::clamp<int64_t>(Length, 0, std::min<int64_t>(VCA5_METADATA_SIZE, Buffer.size()));
  BuildVCATokens(Buffer.first(size_t(length)), tokens_);
  ParseVCAMetadata();
}

void TVCAMetadataReader::ParseVCAMetadata() {
  // Reread for every block so that ToX and ToY follow the current analysis size.
  width_ = target_.VCAConfiguration().Width;
  height_ = target_.VCAConfiguration().Height;
  const int last = tokens_.Last();
  int from = 0;
  // Finds a section from where the previous search left off.
  auto section = [&](std::string_view Name, int& Start, int& End) {
    const bool found = tokens_.FindVCAElement(Name, from, last, Start, End);
    // When a section is found, the next search starts at its end. When it is missing, the next
    // search restarts at token 0, so the later sections can still be found.
    from = found ? End : 0;
    return found;
  };

  int start = 0, end = 0;
  if (section("vca_hdr", start, end)) {
    std::string_view status;
    if (tokens_.ReadVCAElementText("vca_status", start, end, status)) {
      if (status == "0") target_.VCAStatus(kStatusProcessing);
      if (status == "4") target_.VCAStatus(kStatusNotReady);
    }
  }
  // Zones are reported with every block, whether or not a header was found.
  target_.VCAReportZones();

  const bool objects = section("objects", start, end);
  if (objects) ReadObjects(start, end);
  const bool events = section("events", start, end);
  if (events) ReadEvents(start, end);
  // Alarmed is set only after the events are read. An object whose event opened in this block is
  // marked, but one whose event closed here (status 3) is already out of open_.
  if (objects) {
    for (TAnalyticsObject* object : objects_) object->Alarmed = open_.ObjectHasEvent(object->ID);
    target_.VCAReportObjects(objects_);
    // Cleared after the report so that the next block starts empty.
    objects_.Clear();
  }
  if (events) {
    for (const TAnalyticsEvent* event : events_) target_.VCAReportEvent(*event);
    events_.Clear();
  }
  if (section("counts", start, end)) ReadCounters(start, end);
  // The counting-line details ("cntlninfo") change nothing that is reported.
}

int32_t TVCAMetadataReader::ToX(int32_t Units) const { return ToPixels(Units, width_); }

int32_t TVCAMetadataReader::ToY(int32_t Units) const { return ToPixels(Units, height_); }

void TVCAMetadataReader::ReadObjects(int Lo, int Hi) {
  // Aging and pruning come first, so objects seen in this block end at Age 0 and objects missing
  // for three blocks are gone.
  recent_.UpdateAge();
  recent_.ClearOld();
  objects_.Clear();
  objects_.Width = width_;
  objects_.Height = height_;
  int start = 0, end = Lo;
  // Each search resumes at the end of the previous object, starting from Lo.
  while (tokens_.FindVCAElement("object", end, Hi, start, end)) {
    if (std::unique_ptr<TAnalyticsObject> object = ReadObject(start, end)) objects_.Add(std::move(object));
  }
}

std::unique_ptr<TAnalyticsObject> TVCAMetadataReader::ReadObject(int Lo, int Hi) {
  try {
    auto object = std::make_unique<TAnalyticsObject>();
    // An object without an id is dropped.
    if (!tokens_.ReadVCAElementInteger("id", Lo, Hi, object->ID)) return nullptr;
    int32_t speed = -1, area = 0, height = 0, cls = -2;
    // A missing speed, or one outside 0..65534, becomes -1.
    if (!tokens_.ReadVCAElementInteger("cs", Lo, Hi, speed) || speed < 0 || speed > 65534) speed = -1;
    tokens_.ReadVCAElementInteger("ca", Lo, Hi, area);
    tokens_.ReadVCAElementInteger("ch", Lo, Hi, height);
    // cls stays -2 when the element is missing.
    tokens_.ReadVCAElementInteger("cls", Lo, Hi, cls);
    const bool imperial = target_.VCAConfiguration().Data.CameraCalibration.HeightUnits == 1;
    if (imperial) {
      // With imperial calibration (HeightUnits 1), area and height are converted before the 0.1
      // scaling below. For example, area 100 becomes round(1076.39) = 1076.
      area = RoundHalfEven(area * kSquareFeetPerSquareMetre);
      height = RoundHalfEven(height * kFeetPerMetre);
    }

    int start = 0, end = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // A missing box, or any missing coordinate in it, drops the whole object.
    if (!tokens_.FindVCAElement("bb", Lo, Hi, start, end) || !tokens_.ReadVCAElementInteger("x", start, end, x) ||
        !tokens_.ReadVCAElementInteger("y", start, end, y) || !tokens_.ReadVCAElementInteger("w", start, end, w) ||
        !tokens_.ReadVCAElementInteger("h", start, end, h)) {
      return nullptr;
    }
    const double cx = ToX(x), cy = ToY(y), bw = ToX(w), bh = ToY(h);
    // x and y are the box centre. For example, centre 320 with width 101 gives trunc(269.5) = 269
    // on the left and trunc(370.5) = 370 on the right.
    object->Position = {int32_t(std::trunc(cx - bw / 2)), int32_t(std::trunc(cy - bh / 2)),
                        int32_t(std::trunc(cx + bw / 2)), int32_t(std::trunc(cy + bh / 2))};

    int trailEnd = 0;
    if (tokens_.FindVCAElement("trail", Lo, Hi, start, trailEnd)) {
      int ptStart = 0, ptEnd = start;
      // Capacity is estimated from the trail's token span, at eight tokens per point.
      object->Trail.reserve(size_t(trailEnd - start) / kTokensPerPoint);
      while (tokens_.FindVCAElement("pt", ptEnd, trailEnd, ptStart, ptEnd)) {
        if (!tokens_.ReadVCAElementInteger("x", ptStart, ptEnd, x) ||
            !tokens_.ReadVCAElementInteger("y", ptStart, ptEnd, y)) {
          // One unreadable point drops the whole object, not only its trail.
          return nullptr;
        }
        object->Trail.push_back({ToX(x), ToY(y)});
      }
    }

    const TAnalyticsObjectPropertyUnitSystem units = imperial ? asImperial : asMetric;
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertySpeed>(speed, units));
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertyArea>(float(area * 0.1), units));
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertyHeight>(float(height * 0.1), units));
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(
        cls, target_.VCAClasses().LocateClassificationName(cls)));
    // Recorded only after every part has parsed. It replaces any entry with the same ID and resets
    // its Age.
    recent_.Add({.ID = object->ID, .ObjectClass = cls, .Age = 0, .Position = object->Position});
    return object;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void TVCAMetadataReader::ReadEvents(int Lo, int Hi) {
  events_.Clear();
  int start = 0, end = Lo;
  while (tokens_.FindVCAElement("event", end, Hi, start, end)) ReadEvent(start, end);
}

// Reads the named element's "s" child as 64-bit Unix seconds.
bool TVCAMetadataReader::ReadTime(std::string_view Name, int Lo, int Hi, int64_t& Seconds) const {
  int start = 0, end = 0;
  return tokens_.FindVCAElement(Name, Lo, Hi, start, end) && tokens_.ReadVCAElementInt64("s", start, end, Seconds);
}

void TVCAMetadataReader::ReadEvent(int Lo, int Hi) {
  int32_t id = 0;
  std::string_view type;
  if (!tokens_.ReadVCAElementInteger("id", Lo, Hi, id) || !tokens_.ReadVCAElementText("type", Lo, Hi, type)) return;
  if (TextEquals(type, "zone")) {
    ReadZoneEvent(id, Lo, Hi);
    return;
  }
  // Event types other than zone and tamper are ignored.
  if (!TextEquals(type, "tamper")) return;
  int start = 0, end = 0;
  std::string_view seconds;
  // start_time/s must be present, but the times set below come from the target's local clock.
  if (!tokens_.FindVCAElement("start_time", Lo, Hi, start, end) ||
      !tokens_.ReadVCAElementText("s", start, end, seconds)) {
    return;
  }
  auto event = std::make_unique<TAnalyticsEventCameraTampering>();
  event->ID = id;
  event->StartTime = event->EndTime = target_.VCALocalNow();
  // Reported as instantaneous (status 4), with equal start and end times.
  event->Status = kEventInstant;
  events_.Add(std::move(event));
}

String TVCAMetadataReader::ObjectClassName(int32_t ObjID) const {
  // An unknown object gets the fallback text. A known one can still get an empty name if its
  // configured class has an empty Name.
  if (recent_.Locate(ObjID) >= 0) {
    String name = target_.VCAClasses().LocateClassificationName(recent_.LocateObjectClassID(ObjID));
    if (!name.empty()) return name;
  }
  return GetLocalizedText("IDS_45000");
}

void TVCAMetadataReader::ReadZoneEvent(int32_t ID, int Lo, int Hi) {
  // objID stays -1 when obj_id is absent, and ObjectClassName then gives the fallback text.
  int32_t ruleID = 0, status = 0, zoneID = 0, objID = -1;
  int64_t startTime = 0, endTime = 0;
  if (!tokens_.ReadVCAElementInteger("rule_id", Lo, Hi, ruleID) ||
      !tokens_.ReadVCAElementInteger("status", Lo, Hi, status) ||
      !tokens_.ReadVCAElementInteger("zone_id", Lo, Hi, zoneID)) {
    return;
  }
  tokens_.ReadVCAElementInteger("obj_id", Lo, Hi, objID);
  // An event without both a start time and an end time is dropped.
  if (!ReadTime("start_time", Lo, Hi, startTime) || !ReadTime("end_time", Lo, Hi, endTime)) return;
  try {
    TAnalyticsEvent plain;
    plain.ID = ID;
    plain.StartTime = UnixSecondsToDateTime(startTime);
    plain.EndTime = UnixSecondsToDateTime(endTime);
    plain.ZoneName = target_.VCAZones().LocateRuleName(zoneID);
    plain.ObjectClass = ObjectClassName(objID);
    // Only the low byte is kept. Status 1 opens an event and status 3 closes it.
    plain.Status = status & 0xFF;
    // Added before MakeTypedEvent, so an abandoned or removed event that opens in this block
    // passes its open check.
    if (status == kEventOpened) open_.AddEvent(ID, objID);
    if (std::unique_ptr<TAnalyticsEvent> typed =
            MakeTypedEvent(target_.VCARules().LocateRuleType(ruleID), ID, objID)) {
      typed->Assign(plain, false);
      events_.Add(std::move(typed));
    }
    // Removed only after the typed event is built, so a closing abandoned or removed event still
    // finds itself open and carries the box.
    if (status == kEventClosed) open_.RemoveEvent(ID);
  } catch (const std::exception&) {
  }
}

std::unique_ptr<TAnalyticsEvent> TVCAMetadataReader::MakeTypedEvent(int32_t RuleType, int32_t EventID,
                                                                     int32_t ObjID) {
  // The two events made from their object need it open and still remembered.
  auto fromObject = [&](auto event) -> std::unique_ptr<TAnalyticsEvent> {
    const int object = recent_.Locate(ObjID);
    // Without the event in open_ or the object in recent_, no event is made. An abandoned event
    // whose object has aged out is therefore dropped.
    if (open_.LocateEvent(EventID) < 0 || object < 0) return nullptr;
    event->FRect = recent_[object].Position;
    // The picture is attached only when the target provides one.
    if (const TFastDIB* picture = target_.VCAEventPicture()) event->SetBitmap(*picture);
    return event;
  };
  switch (RuleType) {
    case VCA5_RULE_PRESENCE: return std::make_unique<TAnalyticsEventPresence>();
    case VCA5_RULE_ENTER: return std::make_unique<TAnalyticsEventEnter>();
    case VCA5_RULE_EXIT: return std::make_unique<TAnalyticsEventExit>();
    case VCA5_RULE_APPEAR: return std::make_unique<TAnalyticsEventAppear>();
    case VCA5_RULE_DISAPPEAR: return std::make_unique<TAnalyticsEventDisappear>();
    case VCA5_RULE_STOPPED: return std::make_unique<TAnalyticsEventStopped>();
    case VCA5_RULE_LOITERING: return std::make_unique<TAnalyticsEventLoitering>();
    case VCA5_RULE_DIRECTION: return std::make_unique<TAnalyticsEventDirectionFilter>();
    case VCA5_RULE_SPEED: return std::make_unique<TAnalyticsEventSpeedFilter>();
    case VCA5_RULE_TAILGATING: return std::make_unique<TAnalyticsEventTailgating>();
    case VCA5_RULE_COUNTING_LINE_A: return std::make_unique<TAnalyticsEventCountingLineA>();
    case VCA5_RULE_COUNTING_LINE_B: return std::make_unique<TAnalyticsEventCountingLineB>();
    case VCA5_RULE_ABANDONED: return fromObject(std::make_unique<TAnalyticsEventAbandonedObject>());
    case VCA5_RULE_REMOVED: return fromObject(std::make_unique<TAnalyticsEventRemovedObject>());
    // Unknown types, including VCA5_RULE_UNKNOWN for a rule ID not in the list, produce no event.
    default: return nullptr;
  }
}

void TVCAMetadataReader::ReadCounters(int Lo, int Hi) {
  const TAnalyticsVCACounters& configured = target_.VCAConfiguration().Data.Counters;
  TAnalyticsCounterList list;
  int start = 0, end = Lo;
  while (tokens_.FindVCAElement("count", end, Hi, start, end)) {
    int32_t id = 0, value = 0;
    if (!tokens_.ReadVCAElementInteger("id", start, end, id) ||
        !tokens_.ReadVCAElementInteger("val", start, end, value)) {
      continue;
    }
    const int index = configured.Locate(id);
    // Counters reported by the SDK but absent from the configuration are skipped.
    if (index < 0) continue;
    const TAnalyticsVCACounter& source = configured.Counters[size_t(index)];
    auto counter = std::make_unique<TAnalyticsCounter>();
    counter->ID = id;
    counter->Name = source.Description;
    counter->Value = value;
    counter->Position = source.Position;
    counter->Color = AnalyticsColorToColor(source.Color);
    // Until both are nonzero, each counter overwrites the list's size with its own reference size.
    if (list.Width == 0 || list.Height == 0) {
      list.Width = source.XWidthRef;
      list.Height = source.YHeightRef;
    }
    list.Add(std::move(counter));
  }
  // Reported even when no counter was read.
  target_.VCAReportCounters(list);
}

}  // namespace ostravix

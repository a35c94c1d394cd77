/*
 * Runs one analysed camera. Control copies configuration records (zones, rules, counters, classes,
 * tamper and tracker settings) into the channel, and Process hands each picture to the scene and
 * turns what the scene finds into the metadata XML. Once learning is over, Process builds the
 * events and counts before the objects, so the objects can be cut to whatever room is left in the
 * buffer. The list of open events is shared: EvaluateRules opens and closes entries through
 * OpenEvent and CloseEvent, stored counter values change when an event opens, and CounterValue
 * adds the events still open for instant sub-counters.
 */
#include "outside/vca5/vca_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vca5 {

namespace {

template <class Record>
bool CopyRecord(uintptr_t pointer, Record& record) {
  // A null pointer is the only refusal; otherwise sizeof(Record) bytes are read from the caller's
  // memory.
  if (pointer == 0) return false;
  std::memcpy(&record, reinterpret_cast<const void*>(pointer), sizeof(Record));
  return true;
}

template <size_t N>
void EndName(char (&name)[N]) {
  // The last byte is forced to zero, so a stored name always ends within its array whatever the
  // caller sent.
  name[N - 1] = 0;
}

// Removes the elements whose id is id, or all of them for VCA5_ALL.
template <class Record, class Id>
void RemoveById(std::vector<Record>& records, uintptr_t id, Id idOf) {
  // Because VCA5_ALL is 4095, an element whose id is 4095 can only be removed together with all
  // the others.
  if (id == VCA5_ALL) {
    records.clear();
  } else {
    std::erase_if(records, [&](const Record& r) { return uintptr_t(idOf(r)) == id; });
  }
}

// A picture coordinate in units of 0 to 65535 across the picture.
uint32_t ToUnits(double v, int size) {
  // The picture's last pixel maps to 65535. With width 360, x 179.5 gives 179.5 x 65535 / 359 =
  // 32767.5, which rounds to 32768. The open checks keep size at 2 or more, so the divisor is
  // never 0.
  const double u = std::round(v * 65535.0 / double(size - 1));
  // Clamping keeps coordinates outside the picture within 0..65535.
  return uint32_t(std::clamp(u, 0.0, 65535.0));
}

void Element(std::string& out, const char* name, int64_t value) {
  out += '<';
  out += name;
  out += '>';
  out += std::to_string(value);
  out += "</";
  out += name;
  out += '>';
}

// Even-odd test of a point against the polygon of the zone's points.
bool PolygonContains(const TVCAZoneRecord& zone, double x, double y) {
  // Capped at the array size; with n 0 the loop never runs, so j's wrapped start value is never
  // used.
  const uint32_t n = std::min<uint32_t>(zone.PointCount, VCA5_MAX_ZONE_POINTS);
  bool inside = false;
  // j trails i by one, which closes the ring with the edge from the last point back to the first.
  for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = zone.Points[i].X, yi = zone.Points[i].Y;
    const double xj = zone.Points[j].X, yj = zone.Points[j].Y;
    // An edge counts only when it straddles the point's y, so the zero-length edge from a repeated
    // closing point never counts and never divides by zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

}  // namespace

TChannel::TChannel(const TVCAOpenRecord& open)
    : width_(open.Width), height_(open.Height), scene_(open.Width, open.Height) {}

bool TChannel::Control(uint32_t code, uintptr_t p1, uintptr_t p2) {
  switch (code) {
    case VCA5_ADD_ZONE: {
      TVCAZoneRecord zone;
      // More than VCA5_MAX_ZONE_POINTS is refused; a zone with fewer than 3 points is stored but
      // ZoneContains never matches it.
      if (!CopyRecord(p1, zone) || zone.PointCount > VCA5_MAX_ZONE_POINTS) return false;
      EndName(zone.Name);
      zones_.push_back(zone);
      return true;
    }
    case VCA5_REMOVE_ZONES:
      RemoveById(zones_, p1, [](const TVCAZoneRecord& z) { return z.ZoneId; });
      return true;
    case VCA5_ADD_RULE: {
      TVCARule rule;
      if (!CopyRecord(p1, rule)) return false;
      EndName(rule.RuleName);
      rules_.push_back(rule);
      return true;
    }
    case VCA5_REMOVE_RULES:
      RemoveById(rules_, p1, [](const TVCARule& r) { return r.RuleID; });
      // Every open event is dropped, whatever rule it belonged to, and no close is written for any
      // of them.
      open_.clear();
      return true;
    case VCA5_SET_CLOCK:
      return CopyRecord(p1, clock_);
    case VCA5_ADD_COUNTER: {
      TVCACounter counter;
      if (!CopyRecord(p1, counter) || counter.NumSubCounters > VCA5_MAX_SUB_COUNTERS) return false;
      EndName(counter.CounterName);
      counters_.push_back(counter);
      // counterValues_ stays index-aligned with counters_, and each new counter starts at 0.
      counterValues_.push_back(0);
      return true;
    }
    case VCA5_SET_COUNTER:
      for (size_t i = 0; i < counters_.size(); ++i) {
        // Sets the first counter with that id. p2 is cut to 32 bits and read as signed, so
        // 4294967295 becomes -1.
        if (counters_[i].CounterId == p1) {
          counterValues_[i] = int32_t(uint32_t(p2));
          return true;
        }
      }
      return false;
    case VCA5_CALIBRATION:
      return CopyRecord(p1, calibration_);
    case VCA5_ADD_CLASS: {
      TVCAClassRecord cls;
      if (!CopyRecord(p1, cls)) return false;
      EndName(cls.Name);
      classes_.push_back(cls);
      return true;
    }
    case VCA5_REMOVE_CLASSES:
      RemoveById(classes_, p1, [](const TVCAClassRecord& c) { return c.ClsObjectId; });
      return true;
    case VCA5_RETRIGGER_TIME:
      retriggerTime_ = uint32_t(p1);
      return true;
    case VCA5_TAMPER:
      return CopyRecord(p1, tamper_);
    case VCA5_SHAKE_CANCELLATION:
      shakeCancellation_ = uint32_t(p1);
      return true;
    case VCA5_TRACKER:
      return CopyRecord(p1, tracker_);
    default:
      return false;
  }
}

uint32_t TChannel::Process(const uint8_t* picture, int64_t fileTime, uint8_t* metadata) {
  // A learning picture reports status 4, the last one included; results start after it.
  const bool learning = scene_.Learning();
  // The minimum size is capped at 1 << 24 so that it fits an int.
  scene_.Analyse(picture, fileTime, int(std::min<uint32_t>(tracker_.MinimumObjectSize, 1u << 24)));

  std::string header = "<vca_hdr>";
  Element(header, "frame_id", ++frame_);
  Element(header, "vca_status", learning ? 4 : 0);
  header += "</vca_hdr>";

  std::string out = "<vca>" + header;
  if (!learning) {
    std::string events = "<events>";
    EvaluateRules(fileTime, events);
    EvaluateTamper(fileTime, events);
    events += "</events>";
    std::string counts;
    WriteCounts(counts);
    // fixed counts every byte except the objects' text, so room is what the buffer has left, or 0
    // when the rest already fills it.
    const size_t fixed = out.size() + events.size() + counts.size() + std::strlen("<objects></objects></vca>");
    out += "<objects>";
    WriteObjects(out, fixed < VCA5_METADATA_SIZE ? VCA5_METADATA_SIZE - fixed : 0);
    out += "</objects>";
    out += events;
    out += counts;
  }
  out += "</vca>";
  // The objects are bounded by room, so this cut only applies when the header, events and counts
  // alone exceed the buffer.
  const size_t length = std::min<size_t>(out.size(), VCA5_METADATA_SIZE);
  std::memcpy(metadata, out.data(), length);
  return uint32_t(length);
}

void TChannel::WriteObjects(std::string& out, size_t room) const {
  std::string object;
  size_t used = 0;
  // Each object is built separately so its size is known first. The loop stops at the first object
  // that does not fit, which leaves out every later object, even a smaller one.
  for (const TSceneObject& o : scene_.Objects()) {
    object = "<object>";
    Element(object, "id", o.Id);
    Element(object, "cs", o.Speed);
    Element(object, "ca", o.Pixels);
    Element(object, "ch", o.Box.Height());
    Element(object, "cls", ClassOf(o));
    object += "<bb>";
    Element(object, "x", ToUnits(o.Box.CentreX(), width_));
    Element(object, "y", ToUnits(o.Box.CentreY(), height_));
    Element(object, "w", ToUnits(o.Box.Width(), width_));
    Element(object, "h", ToUnits(o.Box.Height(), height_));
    object += "</bb><trail>";
    for (const TCentre& c : o.Trail) {
      object += "<pt>";
      Element(object, "x", ToUnits(c.X, width_));
      Element(object, "y", ToUnits(c.Y, height_));
      object += "</pt>";
    }
    object += "</trail></object>";
    // Objects that do not fit are left out, so the block stays whole.
    if (used + object.size() > room) break;
    used += object.size();
    out += object;
  }
}

int TChannel::ClassOf(const TSceneObject& object) const {
  // Area is compared in tenths of the pixel count, so 400 pixels give 40. The first class whose
  // range holds it wins, and -1 means no class matched.
  const int area = object.Pixels / 10;
  for (const TVCAClassRecord& c : classes_) {
    if (area >= c.AreaLo && area <= c.AreaUp) return c.ClsObjectId;
  }
  return -1;
}

bool TChannel::ZoneContains(uint16_t zoneId, const TCentre& centre) const {
  for (const TVCAZoneRecord& zone : zones_) {
    // Tripwires and zones with fewer than 3 points never contain a centre. Several zones may share
    // an id, and any one of them containing the centre is enough.
    if (zone.ZoneId != zoneId || zone.ZoneStyle == VCA5_STYLE_TRIPWIRE || zone.PointCount < 3) continue;
    // The pixel centre is scaled to zone units on ToUnits' scale, but without rounding.
    if (PolygonContains(zone, centre.X * 65535.0 / (width_ - 1), centre.Y * 65535.0 / (height_ - 1))) return true;
  }
  return false;
}

const TSceneObject* TChannel::FindObject(uint32_t id) const {
  for (const TSceneObject& o : scene_.Objects()) {
    if (o.Id == id) return &o;
  }
  return nullptr;
}

TChannel::TOpenEvent* TChannel::FindEvent(uint32_t ruleId, uint32_t objectId) {
  for (TOpenEvent& e : open_) {
    if (e.RuleId == ruleId && e.ObjectId == objectId) return &e;
  }
  return nullptr;
}

void TChannel::EvaluateRules(int64_t now, std::string& events) {
  for (const TVCARule& rule : rules_) {
    // Only presence and abandoned rules raise events here; rules of other types are skipped.
    if (rule.RuleType != VCA5_RULE_PRESENCE && rule.RuleType != VCA5_RULE_ABANDONED) continue;
    // Close first what no longer holds, then open what newly does.
    for (size_t i = open_.size(); i-- > 0;) {
      // The loop runs backwards, so when CloseEvent erases index i the indexes still to visit are
      // unchanged.
      if (open_[i].RuleId != rule.RuleID) continue;
      const TSceneObject* object = FindObject(open_[i].ObjectId);
      // An event whose object has vanished closes too; otherwise the object's latest trail centre
      // decides.
      bool holds = object != nullptr && ZoneContains(rule.ZoneId, object->Trail.back());
      if (holds && rule.RuleType == VCA5_RULE_ABANDONED) {
        // The threshold is in seconds and the times are in 100-ns units, so 3 seconds is 30000000.
        holds = now - object->Since >= int64_t(rule.RuleDataEx.Timer.TimeThreshold) * 10000000;
      }
      if (!holds) CloseEvent(rule, i, now, events);
    }
    for (const TSceneObject& object : scene_.Objects()) {
      // Each rule keeps at most one event per object, so an object that already has an open event
      // is skipped.
      if (FindEvent(rule.RuleID, object.Id) != nullptr || !ZoneContains(rule.ZoneId, object.Trail.back())) continue;
      if (rule.RuleType == VCA5_RULE_ABANDONED &&
          now - object.Since < int64_t(rule.RuleDataEx.Timer.TimeThreshold) * 10000000) {
        continue;
      }
      OpenEvent(rule, object.Id, now, events);
    }
  }
}

void TChannel::OpenEvent(const TVCARule& rule, uint32_t objectId, int64_t now, std::string& events) {
  // Start is whole seconds from kFileTimeUnixEpoch. Event ids grow per channel and are shared with
  // tamper events.
  open_.push_back({nextEventId_++, rule.RuleID, objectId, (now - kFileTimeUnixEpoch) / 10000000});
  WriteEvent(open_.back(), rule, 1, now, events);
  for (size_t c = 0; c < counters_.size(); ++c) {
    const TVCACounter& counter = counters_[c];
    for (uint16_t s = 0; s < counter.NumSubCounters; ++s) {
      // Every matching sub-counter applies, so two increment entries for one rule add 2. Instant
      // entries are counted at report time instead, and CloseEvent changes no stored value.
      if (counter.SubCounters[s].RuleId != rule.RuleID) continue;
      if (counter.SubCounters[s].Kind == VCA5_COUNT_INCREMENT) ++counterValues_[c];
      if (counter.SubCounters[s].Kind == VCA5_COUNT_DECREMENT) --counterValues_[c];
    }
  }
}

void TChannel::CloseEvent(const TVCARule& rule, size_t index, int64_t now, std::string& events) {
  // The event is written before it is erased, because WriteEvent reads it.
  WriteEvent(open_[index], rule, 3, now, events);
  open_.erase(open_.begin() + std::ptrdiff_t(index));
}

void TChannel::WriteEvent(const TOpenEvent& event, const TVCARule& rule, uint32_t status, int64_t now,
                          std::string& events) const {
  events += "<event>";
  Element(events, "id", event.Id);
  events += "<type>zone</type>";
  Element(events, "rule_id", rule.RuleID);
  // 1 when the event opens, 3 when it closes.
  Element(events, "status", status);
  Element(events, "zone_id", rule.ZoneId);
  Element(events, "obj_id", event.ObjectId);
  events += "<start_time>";
  Element(events, "s", event.Start);
  events += "</start_time><end_time>";
  Element(events, "s", (now - kFileTimeUnixEpoch) / 10000000);
  events += "</end_time></event>";
}

void TChannel::EvaluateTamper(int64_t now, std::string& events) {
  // When tamper is disabled or the foreground is at or below the threshold, the episode ends and
  // the next one may be reported again.
  if (!tamper_.Enabled || scene_.ForegroundPercent() <= int64_t(tamper_.TamperAreaPercent)) {
    tampering_ = false;
    tamperReported_ = false;
    return;
  }
  if (!tampering_) {
    tampering_ = true;
    tamperSince_ = now;
  }
  // With TamperTime 2 and a cover starting at second t, nothing is reported at t or t+1, the event
  // comes at t+2, and nothing more until the cover lifts.
  if (tamperReported_ || now - tamperSince_ < int64_t(tamper_.TamperTime) * 10000000) return;
  tamperReported_ = true;
  events += "<event>";
  Element(events, "id", nextEventId_++);
  events += "<type>tamper</type><start_time>";
  Element(events, "s", (now - kFileTimeUnixEpoch) / 10000000);
  events += "</start_time></event>";
}

int32_t TChannel::CounterValue(const TVCACounter& counter, size_t index) const {
  int32_t value = counterValues_[index];
  for (uint16_t s = 0; s < counter.NumSubCounters; ++s) {
    if (counter.SubCounters[s].Kind != VCA5_COUNT_INSTANT) continue;
    // Each instant sub-counter adds the number of events open for its rule, so a stored 11 plus
    // one open event gives 12.
    for (const TOpenEvent& e : open_) value += e.RuleId == counter.SubCounters[s].RuleId;
  }
  return value;
}

void TChannel::WriteCounts(std::string& out) const {
  // With no counters the counts element is left out entirely.
  if (counters_.empty()) return;
  out += "<counts>";
  for (size_t c = 0; c < counters_.size(); ++c) {
    out += "<count>";
    Element(out, "id", counters_[c].CounterId);
    Element(out, "val", CounterValue(counters_[c], c));
    out += "</count>";
  }
  out += "</counts>";
}

}  // namespace vca5

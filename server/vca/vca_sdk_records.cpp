/*
 * Builds the fixed-layout records the VCA SDK takes, from the server's analytics configuration:
 * the open record, zones with points scaled to 0..65535 units, the rules of each zone, counters,
 * and the class, calibration, tamper and tracker records. TVCARuleList also maps rule IDs from the
 * metadata back to rule types. MakeVCAZoneRules numbers rules consecutively from a caller-given
 * first ID. Counters refer to rules by their position in a TVCARuleList, so that list must hold
 * the rules before MakeVCACounter runs.
 */
#include "server/vca/vca_sdk_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostravix {

namespace {

constexpr double kFeetPerMetre = 3.2808399;

// round() (halves to even in the default rounding mode) into a Cardinal. The width comes
// from the client: a value beyond the Cardinal's range saturates, and one that is not a
// number gives 0.
uint32_t RoundToCardinal(double Value) {
  const double rounded = std::nearbyint(Value);
  // The negated test maps NaN and anything not above zero to 0.
  if (!(rounded > 0)) return 0;
  return rounded >= 4294967295.0 ? 4294967295u : uint32_t(rounded);
}

// trunc() of a tenth-degree angle, kept in the SmallInt's 16 bits as the SDK record holds it.
int16_t AngleTenths(double Degrees) { return int16_t(int64_t(std::trunc(Degrees * 10))); }

TVCARule NewRule(int32_t ID, uint16_t RuleType, const TAnalyticsVCAZone& Zone) {
  TVCARule rule{};
  rule.RuleID = uint32_t(ID);
  rule.RuleType = RuleType;
  rule.ZoneId = uint16_t(Zone.ID);
  const std::vector<int32_t>& classes = Zone.ClassObject.TrackObjs;
  // Classes beyond VCA5_MAX_TRACKED_CLASSES are left out.
  const size_t count = std::min<size_t>(classes.size(), VCA5_MAX_TRACKED_CLASSES);
  for (size_t i = 0; i < count; ++i) {
    // The class ID occupies the low 6 bits, and 64 marks exclusion. For example, class 5 excluded
    // gives 69, and class 70 folds to 6.
    rule.TrkObjs[i] = uint8_t((classes[i] & 63) + (Zone.ClassObject.Logic == vclExclude ? 64 : 0));
  }
  rule.TotalTrkObjs = uint16_t(count);
  return rule;
}

void SetTimer(TVCARule& Rule, int32_t Seconds) { Rule.RuleDataEx.Timer.TimeThreshold = uint32_t(Seconds); }

}  // namespace

int TVCARuleList::Locate(int32_t RuleType, int32_t ZoneId) const {
  for (int i = 0; i < Count(); ++i) {
    // Returns the first rule matching both type and zone.
    if (Items(i).RuleType == RuleType && Items(i).ZoneId == ZoneId) return i;
  }
  return -1;
}

int32_t TVCARuleList::LocateRuleType(int32_t RuleID) const {
  for (const TVCARule& rule : *this) {
    // Both sides are compared as 64-bit values, so a RuleID above INT32_MAX never matches a
    // negative ID.
    if (int64_t(rule.RuleID) == RuleID) return rule.RuleType;
  }
  return VCA5_RULE_UNKNOWN;
}

int32_t TVCARuleList::LastID() const {
  int32_t last = -1;
  // An empty list yields -1, so the next ID after it is 0.
  for (const TVCARule& rule : *this) last = std::max(last, int32_t(rule.RuleID));
  return last;
}

uint16_t ToVCAUnits(int64_t Value, int32_t Size) {
  if (Size <= 1) return 0;
  // For example, Value 319 with Size 640 gives 20905665 / 639 = 32716, and Value 639 gives 65535.
  const int64_t units = Value * 65535 / (Size - 1);
  // A negative result becomes 65535, and a result above that is capped at 65535.
  return units < 0 ? 65535 : uint16_t(std::min<int64_t>(units, 65535));
}

size_t Utf8CutLength(std::string_view Text, size_t MaxBytes) {
  if (Text.size() <= MaxBytes) return Text.size();
  size_t n = MaxBytes;
  // Back off the continuation bytes of a character the cut would split.
  while (n > 0 && (uint8_t(Text[n]) & 0xC0) == 0x80) --n;
  return n;
}

TVCAOpenRecord MakeVCAOpenRecord(int32_t Width, int32_t Height, uint8_t EngineByte) {
  TVCAOpenRecord open{};
  open.Fixed0 = VCA5_OPEN_FIXED0;
  open.Fixed1 = VCA5_OPEN_FIXED1;
  // Width takes the low 12 bits and height the next 12. For example, 640x480 packs to 640 | (480
  // << 12) = 1966720.
  open.Resolution = (uint32_t(Width) & 4095u) | ((uint32_t(Height) & 4095u) << 12);
  open.Fixed2 = VCA5_OPEN_FIXED2;
  open.Fixed3 = VCA5_OPEN_FIXED3;
  open.EngineByte = EngineByte;
  open.Width = uint16_t(Width);
  open.Height = uint16_t(Height);
  return open;
}

bool MakeVCAZoneRecord(const TAnalyticsVCAZone& Zone, int32_t Width, int32_t Height, TVCAZoneRecord& Record) {
  // Points can only be scaled against a nonzero reference size. A zone with no points is accepted
  // either way.
  if (!Zone.Points.empty() && (Zone.XWidthRef == 0 || Zone.YHeightRef == 0)) return false;
  Record = {};
  Record.ZoneId = uint16_t(Zone.ID);
  Record.ZoneType = Zone.ZoneType == vztNonDetection ? VCA5_ZONE_NON_DETECTION : VCA5_ZONE_DETECTION;
  Record.ZoneStyle = Zone.ZoneStyle == azsTripwire  ? VCA5_STYLE_TRIPWIRE
                     : Zone.ZoneStyle == azsPolygon ? VCA5_STYLE_POLYGON
                                                    : VCA5_STYLE_OTHER;
  CopyVCAName(Zone.Name, Record.Name);

  const bool polygon = Zone.ZoneStyle == azsPolygon && !Zone.Points.empty();
  // A polygon keeps one slot free so the first point can be repeated to close it.
  const size_t room = VCA5_MAX_ZONE_POINTS - (polygon ? 1 : 0);
  const size_t count = std::min(Zone.Points.size(), room);
  auto scaled = [&](const TPoint& p) {
    // Points are rescaled from the reference size to the target size, then to SDK units. For
    // example, x 160 on a 320-wide reference at width 640 gives 320, then 32818.
    const int64_t x = int64_t(p.X) * Width / Zone.XWidthRef;
    const int64_t y = int64_t(p.Y) * Height / Zone.YHeightRef;
    return TVCAPoint{ToVCAUnits(x, Width), ToVCAUnits(y, Height)};
  };
  for (size_t i = 0; i < count; ++i) Record.Points[i] = scaled(Zone.Points[i]);
  Record.PointCount = uint32_t(count);
  if (polygon) Record.Points[Record.PointCount++] = Record.Points[0];
  return true;
}

std::vector<TVCARule> MakeVCAZoneRules(const TAnalyticsVCAZone& Zone, int32_t FirstID) {
  const TAnalyticsVCARules& r = Zone.Rules;
  std::vector<TVCARule> rules;
  auto add = [&](bool Active, uint16_t RuleType) -> TVCARule* {
    if (!Active) return nullptr;
    // IDs follow FirstID in the fixed order of the calls below, one per active rule. Which ID a
    // type gets therefore depends on which rules before it are active.
    rules.push_back(NewRule(FirstID + int32_t(rules.size()), RuleType, Zone));
    return &rules.back();
  };
  add(r.Presence.Active, VCA5_RULE_PRESENCE);
  add(r.Enter.Active, VCA5_RULE_ENTER);
  add(r.Exit.Active, VCA5_RULE_EXIT);
  add(r.Appear.Active, VCA5_RULE_APPEAR);
  add(r.Disappear.Active, VCA5_RULE_DISAPPEAR);
  if (TVCARule* rule = add(r.Stopped.Active, VCA5_RULE_STOPPED)) SetTimer(*rule, r.Stopped.StoppedTime);
  if (TVCARule* rule = add(r.DirectionFilter.Active, VCA5_RULE_DIRECTION)) {
    // The accepted range is centred on Direction. For example, Direction 90 with acceptance 30
    // gives 750..1050 tenths.
    const double half = r.DirectionFilter.AcceptanceAngle / 2.0;
    rule->RuleDataEx.Direction.StartAngle = AngleTenths(r.DirectionFilter.Direction - half);
    rule->RuleDataEx.Direction.FinishAngle = AngleTenths(r.DirectionFilter.Direction + half);
  }
  if (TVCARule* rule = add(r.SpeedFilter.Active, VCA5_RULE_SPEED)) {
    rule->RuleDataEx.Speed.SpeedLo = uint16_t(r.SpeedFilter.LowerBound);
    rule->RuleDataEx.Speed.SpeedUp = uint16_t(r.SpeedFilter.UpperBound);
  }
  if (TVCARule* rule = add(r.Loitering.Active, VCA5_RULE_LOITERING)) SetTimer(*rule, r.Loitering.LoiteringTime);
  if (TVCARule* rule = add(r.Tailgating.Active, VCA5_RULE_TAILGATING)) {
    SetTimer(*rule, r.Tailgating.Threshold);
    // Flags is 1 only when tailgating is triggered by the line.
    rule->RuleDataEx.Timer.Flags = r.Tailgating.Trigger == vttLine ? 1 : 0;
  }
  const TAnalyticsVCARuleCountingLine& line = r.CountingLine;
  for (const auto& [active, type] : {std::pair{line.DirectionA, VCA5_RULE_COUNTING_LINE_A},
                                     std::pair{line.DirectionB, VCA5_RULE_COUNTING_LINE_B}}) {
    if (TVCARule* rule = add(active, uint16_t(type))) {
      rule->RuleDataEx.LineCounter.CalibrationWidth =
          line.UseCalibration ? RoundToCardinal(line.Width * 65535 / 100) : 0;
      rule->RuleDataEx.LineCounter.ShadowFilterEnabled = line.ShadowFilter ? 1 : 0;
    }
  }
  if (TVCARule* rule = add(r.AbandonedObjects.Active, VCA5_RULE_ABANDONED)) {
    SetTimer(*rule, r.AbandonedObjects.AbandonedTime);
  }
  if (TVCARule* rule = add(r.RemovedObjects.Active, VCA5_RULE_REMOVED)) SetTimer(*rule, r.RemovedObjects.RemovedTime);
  return rules;
}

int32_t VCARuleTypeOf(TAnalyticsVCARuleType RuleType) {
  switch (RuleType) {
    case vcrPresence: case vcrEnter: case vcrExit: case vcrAppear: case vcrDisappear: case vcrStop: case vcrDwell:
    case vcrDirection: case vcrSpeed: case vcrArea: case vcrTailgating:
      // These types are passed through as their own numeric value, while the types below map to
      // SDK constants.
      return int32_t(RuleType);
    case vcrCountingLineA: return VCA5_RULE_COUNTING_LINE_A;
    case vcrCountingLineB: return VCA5_RULE_COUNTING_LINE_B;
    case vcrAbandonedObjects: return VCA5_RULE_ABANDONED;
    case vcrRemovedObjects: return VCA5_RULE_REMOVED;
    default: return VCA5_RULE_UNKNOWN;
  }
}

TVCACounter MakeVCACounter(const TAnalyticsVCACounter& Counter, const TVCARuleList& Rules) {
  TVCACounter record{};
  record.CounterId = uint16_t(Counter.ID);
  for (const auto& [kind, group] : {std::pair{VCA5_COUNT_INCREMENT, &Counter.SubCountersIncrement},
                                    std::pair{VCA5_COUNT_DECREMENT, &Counter.SubCountersDecrement},
                                    std::pair{VCA5_COUNT_INSTANT, &Counter.SubCountersInstant}}) {
    for (const TAnalyticsVCASubCounter& sub : group->SubCounters) {
      // Stops at VCA5_MAX_SUB_COUNTERS and returns at once, so the later groups are skipped as
      // well.
      if (record.NumSubCounters >= VCA5_MAX_SUB_COUNTERS) return record;
      const int index = Rules.Locate(VCARuleTypeOf(sub.RuleType), sub.ZoneID);
      // Each sub-counter refers to its rule by its index in Rules, or by VCA5_NO_RULE when no rule
      // matches.
      record.SubCounters[record.NumSubCounters++] = {uint16_t(kind),
                                                     uint16_t(index >= 0 ? uint32_t(index) : VCA5_NO_RULE)};
    }
  }
  return record;
}

TVCAClassRecord MakeVCAClassRecord(const TAnalyticsVCAClassObject& ClassObject) {
  TVCAClassRecord record{};
  record.ClsObjectId = uint16_t(ClassObject.ClsObjectId);
  record.AreaLo = uint16_t(ClassObject.AreaSetting.AreaLo);
  record.AreaUp = uint16_t(ClassObject.AreaSetting.AreaUp);
  record.SpeedLo = uint16_t(ClassObject.SpeedSetting.SpeedLo);
  record.SpeedUp = uint16_t(ClassObject.SpeedSetting.SpeedUp);
  CopyVCAName(ClassObject.Name, record.Name);
  return record;
}

TVCACalibrationRecord MakeVCACalibrationRecord(const TAnalyticsVCACalibration& Calibration) {
  TVCACalibrationRecord record{};
  // When HeightUnits is nonzero the height is converted to feet. For example, 2 m becomes about
  // 6.56.
  record.Height = float(Calibration.HeightUnits != 0 ? Calibration.Height * kFeetPerMetre : Calibration.Height);
  record.Tilt = float(Calibration.Tilt);
  record.Roll = float(Calibration.Roll);
  record.FieldOfView = float(Calibration.FOV);
  record.Fixed = 2;
  record.HeightUnits = Calibration.HeightUnits;
  record.SpeedUnits = Calibration.SpeedUnits;
  record.Pan = float(Calibration.Pan);
  return record;
}

TVCATamperRecord MakeVCATamperRecord(const TAnalyticsVCATamper& Tamper) {
  return {.Enabled = Tamper.Active ? 1u : 0u,
          .TamperTime = uint32_t(Tamper.TamperTime),
          .TamperAreaPercent = uint32_t(Tamper.TamperAreaPercent),
          .Reserved = 0,
          .ChangeLights = Tamper.ChangeLights ? 1u : 0u};
}

TVCATrackerRecord MakeVCATrackerRecord(const TAnalyticsVCAAdvanced& Advanced) {
  return {.MinimumObjectSize = uint32_t(Advanced.Tracker.MinimumObjectSize),
          .ObjectHoldOnTime = uint32_t(Advanced.Tracker.ObjectHoldOnTime),
          .AbandonedRemoved = Advanced.Features.AbRmObjects ? 1u : 0u,
          .ObjectTracking = Advanced.Features.ObjectTracking ? 1u : 0u,
          .Reserved1 = 0,
          .CountingLine = Advanced.Features.CountingLine ? 1u : 0u,
          .Reserved2 = 0,
          .DetectionPoint = uint32_t(Advanced.Tracker.DetectionPoint)};
}

}  // namespace ostravix

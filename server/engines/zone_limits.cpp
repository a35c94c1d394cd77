/*
 * Finds the first way an engine configuration goes beyond what one session may hold, or returns an
 * empty text. ZoneLimitsExcess picks the engine's record with dynamic_cast. It then passes a
 * single TExcess through Read and the per-list checks in a fixed order. Each check writes only
 * while the text is still empty, so the order of calls decides which excess is reported: a refused
 * read first, then zones, then, for VCA only, zone class filters, counters and object classes.
 */
#include "server/engines/zone_limits.h"

#include <string>
#include <vector>

#include "core/base/utf8.h"

namespace ostravix {
namespace {

std::string Number(int64_t Value) { return std::to_string(Value); }

// Keeps the first limit a configuration passes.
class TExcess {
public:
  const String& Text() const { return text_; }

  // A non-empty Oversized is the load's own phrase for a list it refused; an empty one leaves the
  // text as it is.
  void Read(const String& Oversized) {
    if (text_.empty() && !Oversized.empty()) text_ = "it holds " + Oversized;
  }
  // "its 257 zones are more than 256"
  void Count(size_t Count, int64_t Limit, const char* What) {
    // Only strictly more than Limit is an excess: 256 zones against a limit of 256 pass.
    if (text_.empty() && int64_t(Count) > Limit) {
      text_ = "its " + Number(int64_t(Count)) + " " + What + " are more than " + Number(Limit);
    }
  }
  // "its zones hold 4112 points, more than 4096"
  void Total(const char* Holders, int64_t Total, const char* What, int64_t Limit) {
    if (text_.empty() && Total > Limit) {
      text_ = std::string("its ") + Holders + " hold " + Number(Total) + " " + What + ", more than " + Number(Limit);
    }
  }
  // "its zone 1 holds 4097 points, more than 4096"
  void Held(const char* Owner, int32_t ID, size_t Count, const char* What, int64_t Limit) {
    if (text_.empty() && int64_t(Count) > Limit) {
      text_ = std::string("its ") + Owner + " " + Number(ID) + " holds " + Number(int64_t(Count)) + " " + What +
              ", more than " + Number(Limit);
    }
  }
  // "the name of its zone 1 is longer than 255 characters"
  void Length(const String& Value, size_t Limit, const char* Field, const char* Owner, int32_t ID) {
    // Utf16Length counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts as two: a name of 128 such characters is 256 units, over 255.
    if (text_.empty() && Utf16Length(Value) > Limit) {
      text_ = std::string("the ") + Field + " of its " + Owner + " " + Number(ID) + " is longer than " +
              Number(int64_t(Limit)) + " characters";
    }
  }

private:
  String text_;
};

// Shared by both engines' zone records; a Zone needs Name, ID and Points.
template <class Zone>
void Zones(TExcess& Excess, const std::vector<Zone>& Zones) {
  Excess.Count(Zones.size(), kMaxSessionZones, "zones");
  // Each zone's points are checked on their own and summed for the session total. Five zones of
  // 4000 points can each pass and still total 20000, over kMaxSessionZonePoints.
  int64_t points = 0;
  for (const Zone& zone : Zones) {
    Excess.Length(zone.Name, kMaxZoneNameLength, "name", "zone", zone.ID);
    Excess.Held("zone", zone.ID, zone.Points.size(), "points", kMaxConfigurationEntries);
    points += int64_t(zone.Points.size());
  }
  Excess.Total("zones", points, "points", kMaxSessionZonePoints);
}

void VCAZoneFilters(TExcess& Excess, const std::vector<TAnalyticsVCAZone>& Zones) {
  int64_t filters = 0;
  // Filters are summed over all zones with no per-zone check, so only the session total can be an
  // excess.
  for (const TAnalyticsVCAZone& zone : Zones) filters += int64_t(zone.ClassObject.TrackObjs.size());
  Excess.Total("zones' class filters", filters, "classes", kMaxSessionZoneClassFilters);
}

void VCACounters(TExcess& Excess, const std::vector<TAnalyticsVCACounter>& Counters) {
  Excess.Count(Counters.size(), kMaxSessionCounters, "counters");
  int64_t subCounters = 0;
  for (const TAnalyticsVCACounter& counter : Counters) {
    Excess.Length(counter.Description, kMaxCounterDescriptionLength, "description", "counter", counter.ID);
    // All three sub-counter kinds of a counter go into one sum against one limit.
    subCounters += int64_t(counter.SubCountersIncrement.SubCounters.size() +
                           counter.SubCountersDecrement.SubCounters.size() +
                           counter.SubCountersInstant.SubCounters.size());
  }
  Excess.Total("counters", subCounters, "sub-counters", kMaxSessionSubCounters);
}

void VCAClasses(TExcess& Excess, const std::vector<TAnalyticsVCAClassObject>& Classes) {
  Excess.Count(Classes.size(), kMaxSessionClassObjects, "object classes");
  for (const TAnalyticsVCAClassObject& cls : Classes) {
    Excess.Length(cls.Name, kMaxClassObjectNameLength, "name", "object class", cls.ClsObjectId);
  }
}

}  // namespace

String ZoneLimitsExcess(const TAnalyticsEngineConfigurationData& Data) {
  TExcess excess;
  // A record of neither engine's type runs no check and yields an empty text.
  if (const auto* quorvane = dynamic_cast<const TAnalyticsEngineConfigurationDataQuorvane*>(&Data)) {
    excess.Read(quorvane->OversizedRead());
    Zones(excess, quorvane->Data.Zones.Zones);
  } else if (const auto* vca = dynamic_cast<const TAnalyticsEngineConfigurationDataVCA*>(&Data)) {
    excess.Read(vca->OversizedRead());
    Zones(excess, vca->Data.Zones.Zones);
    VCAZoneFilters(excess, vca->Data.Zones.Zones);
    VCACounters(excess, vca->Data.Counters.Counters);
    VCAClasses(excess, vca->Data.ClassObjects.ClassObjects);
  }
  return excess.Text();
}

}  // namespace ostravix

// The largest session configurations that one session's limits (zone_limits.h) accept,
// built from the limits themselves, and the changes that take one of them one step over
// each limit: what the received-frame budget and the limits are tested against, so that a
// change to either that breaks their pairing fails a test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/configuration/tests/configuration_test_data.h"
#include "server/engines/analytics_engine_configuration.h"
#include "server/engines/zone_limits.h"

namespace ostravix::testing_support {

// Length characters of three UTF-8 bytes each, the most bytes a text within its limit holds.
inline String LongestText(size_t Length) {
  String text;
  for (size_t i = 0; i < Length; ++i) text += "\xE2\x82\xAC";
  return text;
}

// Part Index's share of Total spread evenly over Parts parts.
inline int64_t Share(int64_t Total, int64_t Parts, int64_t Index) {
  return Total / Parts + (Index < Total % Parts ? 1 : 0);
}

// Zone Index's share of the points: all the zones' points together, spread evenly, each a
// point on a 640 x 480 picture.
inline TPointArray SpreadPoints(int64_t Index, int64_t Zones) {
  const int64_t count = Share(kMaxSessionZonePoints, Zones, Index);
  TPointArray points;
  for (int64_t i = 0; i < count; ++i) points.push_back({int32_t((Index * 7 + i * 13) % 640), int32_t((i * 29) % 480)});
  return points;
}

// Every limit reached: as many zones as allowed, each with the longest name, the points
// spread over them, both rules on with their event actions; faces on.
inline std::unique_ptr<TAnalyticsEngineConfigurationDataQuorvane> LargestQuorvaneConfiguration() {
  auto config = std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
  config->Data = FullQuorvaneConfiguration();
  std::vector<TAnalyticsQuorvaneZone>& zones = config->Data.Zones.Zones;
  zones.clear();
  for (int64_t z = 0; z < kMaxSessionZones; ++z) {
    zones.push_back(QuorvaneZone(int32_t(z + 1), SpreadPoints(z, kMaxSessionZones)));
    zones.back().Name = LongestText(kMaxZoneNameLength);
  }
  return config;
}

// Every limit reached: as many zones as allowed with every rule on and the longest names,
// the points and the class filters spread over them; as many counters as allowed, with
// the longest descriptions and the sub-counters spread over them; as many object classes
// as allowed with the longest names.
inline std::unique_ptr<TAnalyticsEngineConfigurationDataVCA> LargestVCAConfiguration() {
  auto config = std::make_unique<TAnalyticsEngineConfigurationDataVCA>();
  TAnalyticsConfigurationDataVCA& data = config->Data;
  data = FullVCAConfiguration();
  const TAnalyticsVCAZone zone = data.Zones.Zones.at(0);
  data.Zones.Zones.clear();
  for (int64_t z = 0; z < kMaxSessionZones; ++z) {
    TAnalyticsVCAZone& added = data.Zones.Zones.emplace_back(zone);
    added.ID = int32_t(z + 1);
    added.Name = LongestText(kMaxZoneNameLength);
    added.ZoneType = vztDetection;
    added.ZoneStyle = azsPolygon;
    added.Points = SpreadPoints(z, kMaxSessionZones);
    added.ClassObject.TrackObjs.clear();
    for (int64_t f = 0; f < Share(kMaxSessionZoneClassFilters, kMaxSessionZones, z); ++f) {
      added.ClassObject.TrackObjs.push_back(int32_t(f % kMaxSessionClassObjects));
    }
  }

  const TAnalyticsVCACounter counter = data.Counters.Counters.at(0);
  data.Counters.Counters.clear();
  for (int64_t c = 0; c < kMaxSessionCounters; ++c) {
    TAnalyticsVCACounter& added = data.Counters.Counters.emplace_back(counter);
    added.ID = int32_t(c + 1);
    added.Description = LongestText(kMaxCounterDescriptionLength);
    std::vector<TAnalyticsVCASubCounter>* kinds[] = {&added.SubCountersIncrement.SubCounters,
                                                     &added.SubCountersDecrement.SubCounters,
                                                     &added.SubCountersInstant.SubCounters};
    for (auto* kind : kinds) kind->clear();
    for (int64_t s = 0; s < Share(kMaxSessionSubCounters, kMaxSessionCounters, c); ++s) {
      kinds[s % 3]->push_back({int32_t((c + s) % kMaxSessionZones + 1), TAnalyticsVCARuleType(vcrPresence + s % 15)});
    }
  }

  data.ClassObjects.ClassObjects.clear();
  for (int64_t k = 0; k < kMaxSessionClassObjects; ++k) {
    data.ClassObjects.ClassObjects.push_back({.Enable = true,
                                              .Name = LongestText(kMaxClassObjectNameLength),
                                              .ClsObjectId = int32_t(k),
                                              .AreaSetting = {int32_t(k), int32_t(k + 20)},
                                              .SpeedSetting = {0, int32_t(k + 10)}});
  }
  return config;
}

// One step over one limit, from the largest configuration of an engine.
struct OverLimit {
  const char* name;
  void (*quorvane)(TAnalyticsConfigurationDataQuorvane&);  // nullptr for a limit of the VCA engine only
  void (*vca)(TAnalyticsConfigurationDataVCA&);
  std::string excess;  // what ZoneLimitsExcess says of the configuration so changed
};

// A zone of one point more than a list may hold, alone so that the points in all stay
// within their limit.
template <class Data>
void ZoneOverTheListLimit(Data& D) {
  D.Zones.Zones.resize(1);
  D.Zones.Zones[0].Points.assign(size_t(kMaxConfigurationEntries) + 1, TPoint{3, 4});
}

inline const std::vector<OverLimit>& OverLimits() {
  using Q = TAnalyticsConfigurationDataQuorvane;
  using V = TAnalyticsConfigurationDataVCA;
  const auto n = [](int64_t v) { return std::to_string(v); };
  static const std::vector<OverLimit> limits = {
      {"a zone more", [](Q& d) { d.Zones.Zones.push_back(QuorvaneZone(0, {})); },
       [](V& d) { d.Zones.Zones.emplace_back(); },
       "its " + n(kMaxSessionZones + 1) + " zones are more than " + n(kMaxSessionZones)},
      {"a point more", [](Q& d) { d.Zones.Zones[0].Points.push_back({1, 1}); },
       [](V& d) { d.Zones.Zones[0].Points.push_back({1, 1}); },
       "its zones hold " + n(kMaxSessionZonePoints + 1) + " points, more than " + n(kMaxSessionZonePoints)},
      {"a zone name a character longer", [](Q& d) { d.Zones.Zones[5].Name += "x"; },
       [](V& d) { d.Zones.Zones[5].Name += "x"; },
       "the name of its zone 6 is longer than " + n(kMaxZoneNameLength) + " characters"},
      {"a zone of more points than a list holds", ZoneOverTheListLimit<Q>, ZoneOverTheListLimit<V>,
       "its zone 1 holds " + n(kMaxConfigurationEntries + 1) + " points, more than " + n(kMaxConfigurationEntries)},
      {"a class filter more", nullptr, [](V& d) { d.Zones.Zones[0].ClassObject.TrackObjs.push_back(1); },
       "its zones' class filters hold " + n(kMaxSessionZoneClassFilters + 1) + " classes, more than " +
           n(kMaxSessionZoneClassFilters)},
      {"a counter more", nullptr, [](V& d) { d.Counters.Counters.emplace_back(); },
       "its " + n(kMaxSessionCounters + 1) + " counters are more than " + n(kMaxSessionCounters)},
      {"a counter description a character longer", nullptr,
       [](V& d) { d.Counters.Counters[3].Description += "x"; },
       "the description of its counter 4 is longer than " + n(kMaxCounterDescriptionLength) + " characters"},
      {"a sub-counter more", nullptr,
       [](V& d) { d.Counters.Counters[0].SubCountersDecrement.SubCounters.push_back({1, vcrExit}); },
       "its counters hold " + n(kMaxSessionSubCounters + 1) + " sub-counters, more than " + n(kMaxSessionSubCounters)},
      {"an object class more", nullptr,
       [](V& d) { d.ClassObjects.ClassObjects.push_back(d.ClassObjects.ClassObjects[0]); },
       "its " + n(kMaxSessionClassObjects + 1) + " object classes are more than " + n(kMaxSessionClassObjects)},
      {"an object class name a character longer", nullptr, [](V& d) { d.ClassObjects.ClassObjects[2].Name += "x"; },
       "the name of its object class 2 is longer than " + n(kMaxClassObjectNameLength) + " characters"},
  };
  return limits;
}

}  // namespace ostravix::testing_support

// Configuration records each one past one limit of a session's configuration
// (server/engines/zone_limits.h), and within every other, the bound on a list's entries
// (kMaxConfigurationEntries) included: the seeds of the fuzz targets that read
// configurations, which should reach each limit's check and be refused by it. The smallest
// that pass their limit, so that each fits the targets' input length: a point costs some
// 30 bytes on the wire, a zone with its rules 0.7 to 1.7 KB.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/types.h"
#include "server/configuration/analytics_vca_configuration.h"
#include "server/engines/zone_limits.h"

namespace ostravix::testing_support {

// Record (either engine's configuration record) with a zone of 320 x 240 for each count of
// Points, holding that many points, the first named FirstName and the others "Zone".
template <class Record>
Record ZonesRecord(const std::vector<int64_t>& Points, const String& FirstName = "Door") {
  Record record;
  for (size_t i = 0; i < Points.size(); ++i) {
    auto& zone = record.Zones.Zones.emplace_back();
    zone.ID = int32_t(i + 1);
    zone.Name = i == 0 ? FirstName : "Zone";
    zone.XWidthRef = 320;
    zone.YHeightRef = 240;
    for (int64_t p = 0; p < Points[i]; ++p) zone.Points.push_back({int32_t(p % 320), int32_t(p * 7 % 240)});
  }
  return record;
}

// Records named by the limit they pass by one: both engines' zone limits, then the VCA
// engine's own.
template <class Record>
std::vector<std::pair<std::string, Record>> ZoneLimitRecords() {
  const auto over = [](int64_t Limit) { return std::string(size_t(Limit) + 1, 'x'); };
  const int64_t list = kMaxConfigurationEntries;
  std::vector<std::pair<std::string, Record>> records;
  records.emplace_back("one_zone_too_many", ZonesRecord<Record>(std::vector<int64_t>(kMaxSessionZones + 1, 3)));
  // Zones as full as a list may be, and one point more in a zone of its own.
  std::vector<int64_t> points(size_t(kMaxSessionZonePoints / list), list);
  points.push_back(kMaxSessionZonePoints % list + 1);
  records.emplace_back("one_point_too_many", ZonesRecord<Record>(points));
  records.emplace_back("name_one_too_long", ZonesRecord<Record>({3}, over(kMaxZoneNameLength)));
  records.emplace_back("list_one_too_long", ZonesRecord<Record>({list + 1}));
  if constexpr (std::is_same_v<Record, TAnalyticsConfigurationDataVCA>) {
    Record& filters = records.emplace_back("one_class_filter_too_many", ZonesRecord<Record>({3, 3})).second;
    filters.Zones.Zones[0].ClassObject.TrackObjs.assign(size_t(list), 1);
    filters.Zones.Zones[1].ClassObject.TrackObjs.assign(size_t(kMaxSessionZoneClassFilters - list + 1), 2);

    Record& counters = records.emplace_back("one_counter_too_many", Record()).second;
    for (int64_t c = 0; c < kMaxSessionCounters + 1; ++c) {
      counters.Counters.Counters.emplace_back().ID = int32_t(c + 1);
    }
    Record& description = records.emplace_back("description_one_too_long", Record()).second;
    TAnalyticsVCACounter& described = description.Counters.Counters.emplace_back();
    described.ID = 1;
    described.Description = over(kMaxCounterDescriptionLength);
    Record& subCounters = records.emplace_back("one_sub_counter_too_many", Record()).second;
    subCounters.Counters.Counters.resize(1);
    subCounters.Counters.Counters[0].SubCountersIncrement.SubCounters.assign(size_t(kMaxSessionSubCounters + 1),
                                                                             {1, vcrEnter});

    Record& classes = records.emplace_back("one_object_class_too_many", Record()).second;
    for (int64_t k = 0; k < kMaxSessionClassObjects + 1; ++k) {
      TAnalyticsVCAClassObject& added = classes.ClassObjects.ClassObjects.emplace_back();
      added.Name = "Class";
      added.ClsObjectId = int32_t(k);
    }
    Record& className = records.emplace_back("class_name_one_too_long", Record()).second;
    TAnalyticsVCAClassObject& named = className.ClassObjects.ClassObjects.emplace_back();
    named.Name = over(kMaxClassObjectNameLength);
    named.ClsObjectId = 2;
  }
  return records;
}

}  // namespace ostravix::testing_support

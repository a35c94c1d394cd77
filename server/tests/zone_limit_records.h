// Configuration records at and past the zone limits (server/engines/zone_limits.h), for the
// seeds of the fuzz targets that read configurations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/types.h"
#include "server/engines/zone_limits.h"

namespace ostravix::testing_support {

// Record (either engine's configuration record) with Zones zones of 320 x 240, the first
// named FirstName and holding FirstPoints points, the others "Zone" with three each.
template <class Record>
Record ZonesRecord(int64_t Zones, const String& FirstName, int64_t FirstPoints) {
  Record record;
  for (int64_t i = 0; i < Zones; ++i) {
    auto& zone = record.Zones.Zones.emplace_back();
    zone.ID = int32_t(i + 1);
    zone.Name = i == 0 ? FirstName : "Zone";
    zone.XWidthRef = 320;
    zone.YHeightRef = 240;
    const int64_t points = i == 0 ? FirstPoints : 3;
    for (int64_t p = 0; p < points; ++p) zone.Points.push_back({int32_t(p % 320), int32_t(p * 7 % 240)});
  }
  return record;
}

// Records named by what they test, each past one limit by one: a zone, a point (over two
// zones) and a character of a name. (Some 140 to 450 KB each: a zone record with its rules
// takes 0.7 to 1.7 KB.)
template <class Record>
std::vector<std::pair<std::string, Record>> ZoneLimitRecords() {
  const String longest(kMaxZoneNameLength, 'x');
  std::vector<std::pair<std::string, Record>> records;
  records.emplace_back("one_zone_too_many", ZonesRecord<Record>(kMaxSessionZones + 1, "Door", 3));
  records.emplace_back("one_point_too_many", ZonesRecord<Record>(2, "Door", kMaxSessionZonePoints - 2));
  records.emplace_back("name_one_too_long", ZonesRecord<Record>(2, longest + "y", 3));
  return records;
}

}  // namespace ostravix::testing_support

// The VCA SDK's records made from the client's VCA configuration: the open record, zones,
// rules, counters, object classes, calibration, tamper and tracker options. The record
// layouts are outside/vca5.h's.
//
// Picture coordinates become SDK units (0 to 65535 across the picture) on the engine's
// analysis picture; names are UTF-8, cut on a character boundary so that their ending zero
// fits.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/data_list.h"
#include "outside/vca5.h"
#include "server/configuration/analytics_vca_configuration.h"

namespace ostravix {

// The SDK's rule list as the engine sent it; rule ids are the indexes, from 0.
class TVCARuleList : public TSimpleDataList<TVCARule> {
public:
  // The index of the first rule of that SDK rule type in that zone; -1 when none.
  int Locate(int32_t RuleType, int32_t ZoneId) const;
  // The SDK rule type of the first rule with that id; VCA5_RULE_UNKNOWN when none.
  int32_t LocateRuleType(int32_t RuleID) const;
  // The largest rule id; -1 for an empty list.
  int32_t LastID() const;
};

class TVCACounterList : public TSimpleDataList<TVCACounter> {};

// min(v x 65535 div (Size - 1), 65535); a value that comes out negative gives 65535.
uint16_t ToVCAUnits(int64_t Value, int32_t Size);

// Copies Text into Name as UTF-8 ending in a zero byte, cut on a character boundary.
template <size_t N>
void CopyVCAName(std::string_view Text, char (&Name)[N]);

TVCAOpenRecord MakeVCAOpenRecord(int32_t Width, int32_t Height, uint8_t EngineByte);

// The zone on a Width x Height analysis picture: points scaled from the zone's reference
// picture, a polygon closed with its first point, at most VCA5_MAX_ZONE_POINTS in all (a
// longer polygon keeps its first 39 points and the closing one). False, with the record
// unusable, for a zone with points whose reference width or height is 0.
bool MakeVCAZoneRecord(const TAnalyticsVCAZone& Zone, int32_t Width, int32_t Height, TVCAZoneRecord& Record);

// The zone's active rules in the SDK's order (Presence, Enter, Exit, Appear, Disappear,
// Stopped, DirectionFilter, SpeedFilter, Loitering, Tailgating, counting lines A and B,
// AbandonedObjects, RemovedObjects), numbered from FirstID.
std::vector<TVCARule> MakeVCAZoneRules(const TAnalyticsVCAZone& Zone, int32_t FirstID);

// The SDK rule type of a configured rule type (the counters' sub-counters).
int32_t VCARuleTypeOf(TAnalyticsVCARuleType RuleType);

// The counter with its sub-counters: increments, then decrements, then instants, each
// naming the index of its rule in Rules (VCA5_NO_RULE when none), at most
// VCA5_MAX_SUB_COUNTERS in all.
TVCACounter MakeVCACounter(const TAnalyticsVCACounter& Counter, const TVCARuleList& Rules);

TVCAClassRecord MakeVCAClassRecord(const TAnalyticsVCAClassObject& ClassObject);
TVCACalibrationRecord MakeVCACalibrationRecord(const TAnalyticsVCACalibration& Calibration);
TVCATamperRecord MakeVCATamperRecord(const TAnalyticsVCATamper& Tamper);
TVCATrackerRecord MakeVCATrackerRecord(const TAnalyticsVCAAdvanced& Advanced);

// --- implementation

size_t Utf8CutLength(std::string_view Text, size_t MaxBytes);

template <size_t N>
void CopyVCAName(std::string_view Text, char (&Name)[N]) {
  static_assert(N > 0);
  const size_t n = Utf8CutLength(Text, N - 1);
  for (size_t i = 0; i < n; ++i) Name[i] = Text[i];
  for (size_t i = n; i < N; ++i) Name[i] = 0;
}

}  // namespace ostravix

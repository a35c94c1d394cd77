// The zone list an engine reports with every frame changes only when the engine is
// configured, and compressing it is most of what sending it costs (milliseconds for the
// largest zone configuration a session may have). So a session's sender keeps the list's
// compressed block and makes it anew only when the list differs from the last one; the
// bytes sent are the same.
//
// Threads: one per session, used by that session's turns, which never run two at once.
#pragma once

#include "core/base/types.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

class TPackedZoneList {
public:
  // List's block compressed, as TCommCommandAnalyticsZoneList sends it; valid until the
  // next call.
  const TBytes& Pack(const TAnalyticsZoneList& List);

private:
  TAnalyticsZoneList last_;  // a copy of the list packed_ was made from
  TBytes packed_;
};

}  // namespace ostravix

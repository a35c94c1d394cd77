// A session's zone list as the frame that carries it, kept from one turn to the next. An
// engine reports its zones with every processed frame, and they change only when the
// session is configured anew; building the command (a deep copy of the list, its block
// compressed with zlib) each time cost more per frame than the rest of the answer. The
// same list again answers the frame built before, byte for byte what building it anew
// would give.
//
// Used by one thread at a time: a session's turns never overlap.
#pragma once

#include "core/base/types.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

class TZoneListFrame {
public:
  // The encoded TCommCommandAnalyticsZoneList of List for the session Name.
  const TBytes& FrameOf(const String& Name, const TAnalyticsZoneList& List);

private:
  String name_;
  TAnalyticsZoneList list_;  // a copy of the list the frame was built from
  TBytes frame_;
};

}  // namespace ostravix

// A session's answer to a processed frame as the frame that carries it, kept from one turn
// to the next. The answer names the session and its result, which nearly always is the
// last turn's result again; building the command, its parameter block and its encoding
// anew took more of a turn than the rest of its answer. The same answer again gives the
// frame built before, byte for byte what building it anew would give.
//
// Used by one thread at a time: a session's turns never overlap.
#pragma once

#include "core/base/types.h"
#include "server/commands/analytics_types.h"

namespace ostravix {

class TInputDataAnswerFrame {
public:
  // The encoded TCommCommandAnalyticsSessionInputDataResponse of the session Name.
  const TBytes& FrameOf(const String& Name, TAnalyticsSessionError Error, TAnalyticsSessionInputDataResponseCode Code);

private:
  String name_;
  TAnalyticsSessionError error_ = seOK;
  TAnalyticsSessionInputDataResponseCode code_ = sidOK;
  TBytes frame_;
};

}  // namespace ostravix

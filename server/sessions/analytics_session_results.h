// A session's results as the analytics commands its client receives: each notification of
// the session becomes one command carrying the session's name, handed to a sink (the
// client connection) to send.
//
//   ready notice          TCommCommandAnalyticsSessionReady
//   input-data result     TCommCommandAnalyticsSessionInputDataResponse: sidOK with seOK,
//                         else sidErrorSessionError with the session's error
//   objects / counters /  TCommCommandAnalyticsObjectsList / ...CounterList / ...ZoneList
//   zones                 (deep copies: the engine may reuse its lists at once; the zone
//                         list compressed once and reused while it stays the same,
//                         packed_zone_list.h)
//   event                 TCommCommandAnalyticsEvent (an event without a type id of 1 to 36
//                         cannot be sent and is dropped)
//
// Threads: the commands are built and handed over on the session's scheduler thread,
// during the engine call or the frame's report, several sessions at once.
#pragma once

#include "core/protocol/comm_command.h"
#include "server/sessions/analytics_session.h"

namespace ostravix {

// What a session's results are sent through; the client connection is one.
class TAnalyticsSessionResultSink {
public:
  virtual ~TAnalyticsSessionResultSink() = default;

  // Sends the command; called from session scheduler threads, for several sessions at
  // once. The command belongs to the caller and is freed when this returns.
  virtual void SendResultCommand(TCommCommand& Command) = 0;
};

// Sets the session's six handlers to send their commands through Sink. Sink must outlive
// the session's turns: the connection frees its sessions before itself.
void BindAnalyticsSessionResults(TAnalyticsSession& Session, TAnalyticsSessionResultSink& Sink);

}  // namespace ostravix

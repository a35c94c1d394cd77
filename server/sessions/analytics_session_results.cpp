/*
 * Turns each session notification into one command named after the session and hands it to the
 * sink. BindAnalyticsSessionResults sets the handlers, which capture the sink by pointer. Each
 * handler builds its command through Send, so the command exists only for the sink's call.
 */
#include "server/sessions/analytics_session_results.h"

#include <memory>
#include <utility>

#include "server/commands/analytics_network_commands.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/commands/packed_zone_list.h"

namespace ostravix {
namespace {

// Builds the command and sends it; the command goes when this returns.
template <class TCommand, class... Args>
void Send(TAnalyticsSessionResultSink& sink, Args&&... args) {
  // The command is a local: it is destroyed when Send returns, so the sink must not keep a
  // reference to it.
  TCommand command(std::forward<Args>(args)...);
  sink.SendResultCommand(command);
}

}  // namespace

void BindAnalyticsSessionResults(TAnalyticsSession& Session, TAnalyticsSessionResultSink& Sink) {
  // Held as a pointer in every handler, so Sink must outlive the session's turns.
  TAnalyticsSessionResultSink* sink = &Sink;
  Session.OnReady = [sink](TAnalyticsSession* Sender) {
    Send<TCommCommandAnalyticsSessionReady>(*sink, Sender->Name());
  };
  Session.OnInputDataResult = [sink](TAnalyticsSession* Sender, TAnalyticsSessionError Error) {
    // The session's error goes along as well, so a peer also learns which failure it was.
    Send<TCommCommandAnalyticsSessionInputDataResponse>(*sink, Sender->Name(), Error,
                                                        Error == seOK ? sidOK : sidErrorSessionError);
  };
  Session.OnObjects = [sink](TAnalyticsSession* Sender, const TAnalyticsObjectsList& List) {
    Send<TCommCommandAnalyticsObjectsList>(*sink, Sender->Name(), List);
  };
  Session.OnCounters = [sink](TAnalyticsSession* Sender, const TAnalyticsCounterList& List) {
    Send<TCommCommandAnalyticsCounterList>(*sink, Sender->Name(), List);
  };
  // One packed list per binding, kept across calls; a shared_ptr keeps the lambda copyable, which
  // std::function requires.
  Session.OnZones = [sink, zones = std::make_shared<TPackedZoneList>()](TAnalyticsSession* Sender,
                                                                        const TAnalyticsZoneList& List) {
    Send<TCommCommandAnalyticsZoneList>(*sink, Sender->Name(), zones->Pack(List));
  };
  // An event of no known type raises EInvalidEventType here; the engine's notification
  // swallows it, so that event is not sent.
  Session.OnEvent = [sink](TAnalyticsSession* Sender, const TAnalyticsEvent& Event) {
    Send<TCommCommandAnalyticsEvent>(*sink, Sender->Name(), Event);
  };
}

}  // namespace ostravix

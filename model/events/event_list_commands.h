// The event-list commands: a client asks which events a server offers, by kind, and the
// server answers with its event list.
#pragma once

#include "core/protocol/comm_command.h"
#include "model/events/event_list.h"

namespace ostravix {

// One Boolean per kind of event the client asks for, by field list ("True"/"False").
class TCommCommandGetEventList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetEventList, TCommCommand,
             QRV_F(CameraEvents),
             QRV_F(IODeviceEvents),
             QRV_F(ScheduledEvents),
             QRV_F(GlobalEvents),
             QRV_F(AnalyticsEvents),
             QRV_F(LPREvents),
             QRV_F(FailoverMonitors),
             QRV_F(ServerEvents));
  TCommCommandGetEventList() = default;
  TCommCommandGetEventList(bool cameraEvents, bool ioDeviceEvents, bool scheduledEvents, bool globalEvents,
                           bool analyticsEvents, bool lprEvents, bool failoverMonitors, bool serverEvents)
      : CameraEvents(cameraEvents),
        IODeviceEvents(ioDeviceEvents),
        ScheduledEvents(scheduledEvents),
        GlobalEvents(globalEvents),
        AnalyticsEvents(analyticsEvents),
        LPREvents(lprEvents),
        FailoverMonitors(failoverMonitors),
        ServerEvents(serverEvents) {}

  bool CameraEvents = false;
  bool IODeviceEvents = false;
  bool ScheduledEvents = false;
  bool GlobalEvents = false;
  bool AnalyticsEvents = false;
  bool LPREvents = false;
  bool FailoverMonitors = false;
  bool ServerEvents = false;
};

// "Events": Bytes, the event list block compressed with CompressBytes. Loading reads an
// absent or mistyped "Events", or one that does not inflate, as an empty list, and answers
// the list's result.
class TCommCommandEventList : public TCommCommand {
  QRV_OBJECT(TCommCommandEventList, TCommCommand,
             QRV_UNSUPPORTED_F(Events));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TListaEventos Events;
};

// Registers TCommCommandGetEventList, then TCommCommandEventList.
void RegisterEventsLibraryCommands();

}  // namespace ostravix

/*
 * Announces the service list by multicast, on one socket per local address. The constructor only
 * prepares the sockets and a timer that stays disabled. StartAnnouncement connects the sockets,
 * enables the timer and sends once, and each tick then resends the whole list. While announcing,
 * RemoveService sends a one-entry removal datagram; the destructor stops first, so ClearServices
 * then sends none.
 */
#include "core/protocol/services_announcement_server.h"

#include <memory>
#include <string>

#include "core/config/config.h"

namespace ostravix {

TServicesAnnouncementServer::TServicesAnnouncementServer(const std::vector<String>& LocalAddresses) {
  for (const String& address : LocalAddresses) {
    auto socket = std::make_unique<TUDPSocket>();
    socket->LocalAddr = address;
    // The destination is the group itself, unlike the listener, whose Addr is its interface
    // address.
    socket->Addr = AnnouncementGroupAddress;
    socket->Port = std::to_string(AnnouncementPort);
    socket->MultiCast = true;
    socket->MultiCastAddr = AnnouncementGroupAddress;
    socket->ReuseAddr = true;
    socket->SetNoReceiveLoop(true);
    socket->ResolveByThread = false;  // numeric addresses only
    sockets_.Add(std::move(socket));
  }
  timer_ = CreateSharedTimer();
  timer_->SetInterval(kInterval);
  // Left disabled: only StartAnnouncement enables it, so nothing is sent before then.
  timer_->SetOnTimer([this](TSharedTimer*) { SendAnnouncement(); });
}

TServicesAnnouncementServer::~TServicesAnnouncementServer() {
  // Stopping first clears active_, so the ClearServices below drops each service without a removal
  // datagram.
  StopAnnouncement();
  FreeSharedTimer(timer_);
  ClearServices();
}

bool TServicesAnnouncementServer::AddService(const String& Network, const String& Service, const TBytes& Data,
                                             uint8_t DataVersion, uint16_t Port) {
  return services_.Add(Network, Service, Data, DataVersion, Port);
}

void TServicesAnnouncementServer::RemoveService(const TAnnouncedService* Service) {
  if (!Service) return;
  if (active_) {
    TAnnouncedServicesList gone;
    // A copy of just this entry, made before Remove frees the entry that Service points to.
    gone.Add(Service->Network, Service->Service, Service->Data, Service->DataVersion, Service->Port);
    SendToAll(BuildAnnouncementDatagram(kRemovalMessage, gone));
  }
  services_.Remove(Service);
}

void TServicesAnnouncementServer::ClearServices() {
  while (services_.Count() > 0) RemoveService(services_.Items(services_.Count() - 1));
}

void TServicesAnnouncementServer::StartAnnouncement() {
  // A missing switch reads as true, so announcing is on unless it is turned off.
  if (active_ || !ReadRegistryBoolean(kServicesAnnouncementKey, "Activate", true)) return;
  active_ = true;
  timer_->SetEnabled(true);
  for (TUDPSocket* socket : sockets_) {
    try {
      socket->Connect();
    } catch (const std::exception&) {
      // An interface that cannot send stays silent; the others announce.
    }
  }
  // Announces now rather than one interval later.
  SendAnnouncement();
}

void TServicesAnnouncementServer::StopAnnouncement() {
  if (!active_) return;
  active_ = false;
  timer_->SetEnabled(false);
  for (TUDPSocket* socket : sockets_) socket->Close();
}

void TServicesAnnouncementServer::SendAnnouncement() {
  // As the tests show, one datagram carries at most 255 entries, however long the list.
  if (active_) SendToAll(BuildAnnouncementDatagram(kAnnouncementMessage, services_));
}

void TServicesAnnouncementServer::SendToAll(const TBytes& Datagram) {
  // A datagram that cannot be sent is lost; the next announcement follows.
  for (TUDPSocket* socket : sockets_) socket->Send(Datagram.data(), static_cast<int>(Datagram.size()));
}

}  // namespace ostravix

// TServicesAnnouncementServer: announces this server's services by UDP multicast to the
// group 225.0.0.100:8650, every 5 s on each local IPv4 interface, and sends a removal
// datagram when a service goes while announcing.
//
// The product-wide switch "Activate" under "Software\Quorvane\Global\ServicesAnnouncement"
// (machine settings, else the user's; default on) decides whether announcing starts at
// all. The interfaces are taken once, at creation.
//
// Threads: everything runs on the thread that created the object (its sockets and its
// shared timer deliver there); it must be destroyed there too. No lock is taken.
#pragma once

#include <vector>

#include "core/protocol/announced_services.h"
#include "core/net/base_socket.h"
#include "core/net/local_addresses.h"
#include "core/threading/shared_timer.h"

namespace ostravix {

constexpr char kServicesAnnouncementKey[] = "Software\\Quorvane\\Global\\ServicesAnnouncement";

class TServicesAnnouncementServer {
public:
  static constexpr int kInterval = 5000;

  // One sending socket per address (tests give their own addresses).
  explicit TServicesAnnouncementServer(const std::vector<String>& LocalAddresses = LocalIPv4Addresses());
  // Stops announcing, then drops the services without sending their removal.
  ~TServicesAnnouncementServer();
  TServicesAnnouncementServer(const TServicesAnnouncementServer&) = delete;
  TServicesAnnouncementServer& operator=(const TServicesAnnouncementServer&) = delete;

  int Interval() const { return kInterval; }
  bool Active() const { return active_; }
  const TAnnouncedServicesList& Services() const { return services_; }
  int SocketCount() const { return sockets_.Count(); }
  const TUDPSocket* Socket(int Index) const { return sockets_[Index]; }

  // The list's Add; the service goes out with the next announcement.
  bool AddService(const String& Network, const String& Service, const TBytes& Data, uint8_t DataVersion,
                  uint16_t Port);
  // Sends the entry's removal (when active), then removes and frees it.
  void RemoveService(const TAnnouncedService* Service);
  // RemoveService for every entry, last first.
  void ClearServices();

  // Nothing when active or switched off; else opens the sockets, announces at once and
  // then every Interval.
  void StartAnnouncement();
  // Nothing unless active; stops the timer and closes the sockets.
  void StopAnnouncement();
  // The timer's work: the whole list in one announcement, on every socket, when active.
  void SendAnnouncement();

private:
  void SendToAll(const TBytes& Datagram);

  TAnnouncedServicesList services_;
  TUDPSocketList sockets_{true};
  TSharedTimer* timer_ = nullptr;
  bool active_ = false;
};

}  // namespace ostravix

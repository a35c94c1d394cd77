// TServicesAnnouncementClient: listens for the announcements of other servers on the group
// 225.0.0.100:8650 of every local IPv4 interface and keeps a table of the services heard,
// with the networks they belong to. An entry not heard for 20 s is dropped at the next
// 20 s tick, so a silent announcer is forgotten 20 to 40 s after its last datagram.
//
// Network and service names compare ignoring case in every script (SameTextLocale), and the
// networks are kept in that order (CompareTextLocale).
//
// Announcements are unauthenticated and anyone on the local network may send them, so what
// one datagram costs is bounded: it is read in time proportional to its bytes, into
// buffers kept from one datagram to the next (announcement_reader.h), and the table is
// searched only among its sender's entries; one socket event reads
// at most kMaxDatagramsPerTurn datagrams and stops once kMaxTurnMs have passed (the rest
// wait in the socket for the next turn, behind the other sockets' events), and each
// sender's datagrams beyond its rate are dropped unread (announcement_rate_limit.h). The
// table holds at most kMaxServices entries, at most kMaxServicesPerSender of them from one
// sender address, so one sender cannot crowd the others out. The networks are rebuilt only
// when read after a change, and names heard are display text only.
//
// Threads: everything runs on the thread that created the object (its sockets and its
// shared timer deliver there); it must be destroyed there too. No lock is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/protocol/announced_services.h"
#include "core/protocol/announcement_rate_limit.h"
#include "core/protocol/announcement_reader.h"
#include "core/net/base_socket.h"
#include "core/net/local_addresses.h"
#include "core/threading/shared_timer.h"

namespace ostravix {

struct TAnnouncedServiceData {
  String Network;
  String Address;  // the sender's IPv4 address, dotted
  String Service;
  uint16_t Port = 0;
  uint32_t LastSeen = 0;  // tick count
};

struct TServiceNetwork {
  String Name;
  std::vector<String> Services;  // sorted, ignoring case (CompareTextLocale)
};

class TServicesAnnouncementClient {
public:
  static constexpr int kExpiryInterval = 20000;
  static constexpr int kReceiveBlockSize = 65536;
  static constexpr int kMaxServices = 1024;
  static constexpr int kMaxServicesPerSender = 16;
  static constexpr int kMaxDatagramsPerTurn = 4;
  static constexpr uint32_t kMaxTurnMs = 5;

  using TServiceEvent = std::function<void(TServicesAnnouncementClient* Sender, const TAnnouncedServiceData& Service)>;

  // One listening socket per address (tests give their own addresses); the expiry timer
  // runs from now.
  explicit TServicesAnnouncementClient(const std::vector<String>& LocalAddresses = LocalIPv4Addresses());
  ~TServicesAnnouncementClient();
  TServicesAnnouncementClient(const TServicesAnnouncementClient&) = delete;
  TServicesAnnouncementClient& operator=(const TServicesAnnouncementClient&) = delete;

  // Once only: joins the group on every interface (one that fails stays deaf).
  void StartListening();
  bool Listening() const { return listening_; }

  // "Name1,Name2," for the networks, in name order, that hold Service; tags are stripped on
  // both sides before comparing. Empty when none.
  String GetNetworkNames(std::string_view Service) const;
  // nullptr when no network has that name (ignoring case).
  const TServiceNetwork* LocateNetwork(std::string_view Name) const;

  int Count() const { return static_cast<int>(table_.size()); }
  const TAnnouncedServiceData* Items(int Index) const;
  int NetworkCount() const { return static_cast<int>(NetworkList().size()); }
  const TServiceNetwork* Networks(int Index) const;
  int SocketCount() const { return sockets_.Count(); }
  const TUDPSocket* Socket(int Index) const { return sockets_[Index]; }

  // What the sockets do with each datagram received from Address: one over its sender's
  // rate is dropped unread (false); otherwise an announcement adds or refreshes its
  // services, a removal drops them, anything malformed is ignored.
  bool ProcessDatagram(const uint8_t* Data, size_t Len, const String& Address);
  // The timer's work: drops the entries not heard for more than kExpiryInterval, from the
  // last entry to the first. Each is taken out of the table and reported on its own, so
  // OnServiceRemoved sees the table and the networks without it and with the others.
  void ExpireServices();

  TServiceEvent OnServiceAdded;
  TServiceEvent OnServiceRemoved;

  TAnnouncementRateLimit& RateLimit() { return rate_; }

private:
  using TEntry = std::unique_ptr<TAnnouncedServiceData>;

  void ReceiveDatagrams(TUDPSocket& Socket);
  using TReadEntry = TAnnouncementReader::TEntry;

  void AddOrTouchServices(const std::vector<TReadEntry>& Services, const String& Address);
  void RemoveServices(const std::vector<TReadEntry>& Services, const String& Address);
  using TSenderEntries = std::vector<TAnnouncedServiceData*>;

  // The entries heard from Address, or nullptr when there are none.
  TSenderEntries* SenderEntries(const String& Address);
  // The entry among Own (nullptr: none) for Service, or nullptr.
  static TAnnouncedServiceData* FindEntry(const TSenderEntries* Own, const TReadEntry& Service);
  // Takes the entry out of the table, reports it, then frees it.
  void RemoveEntryAt(size_t Index);
  // The networks of the table as it is now.
  const std::vector<TServiceNetwork>& NetworkList() const;
  void RebuildNetworks() const;

  std::vector<TEntry> table_;
  // The same entries by sender address, in table order.
  std::unordered_map<String, TSenderEntries> bySender_;
  TAnnouncementRateLimit rate_;
  TAnnouncementReader reader_;
  // Derived from table_ on the first read after a change.
  mutable std::vector<TServiceNetwork> networks_;
  mutable bool networksStale_ = false;
  TUDPSocketList sockets_{true};
  TSharedTimer* timer_ = nullptr;
  bool listening_ = false;
  uint8_t receiveBlock_[kReceiveBlockSize];
};

}  // namespace ostravix

#include "core/protocol/services_announcement_client.h"

#include <algorithm>
#include <string>

#include "core/base/text_compare.h"
#include "platform/tick_clock.h"

namespace ostravix {

namespace {

// The identity of a table entry; the port goes first, as the cheap test.
bool SameEntry(const TAnnouncedServiceData& e, const TAnnouncedService& s, const String& Address) {
  return e.Port == s.Port && SameText(e.Network, s.Network) && SameText(e.Service, s.Service) &&
         SameText(e.Address, Address);
}

}  // namespace

TServicesAnnouncementClient::TServicesAnnouncementClient(const std::vector<String>& LocalAddresses) {
  for (const String& address : LocalAddresses) {
    auto socket = std::make_unique<TUDPSocket>();
    // The interface to hear on, and the group to join there.
    socket->LocalAddr = address;
    socket->Addr = address;
    socket->Port = std::to_string(AnnouncementPort);
    socket->MultiCast = true;
    socket->MultiCastAddr = AnnouncementGroupAddress;
    socket->ReuseAddr = true;
    socket->ResolveByThread = false;  // numeric addresses only
    socket->OnDataAvailable = [this](TBaseSocket* s, uint16_t e) {
      if (e == 0) ReceiveDatagrams(*static_cast<TUDPSocket*>(s));
    };
    sockets_.Add(std::move(socket));
  }
  timer_ = CreateSharedTimer();
  timer_->SetInterval(kExpiryInterval);
  timer_->SetOnTimer([this](TSharedTimer*) { ExpireServices(); });
  timer_->SetEnabled(true);
}

TServicesAnnouncementClient::~TServicesAnnouncementClient() { FreeSharedTimer(timer_); }

void TServicesAnnouncementClient::StartListening() {
  if (listening_) return;
  listening_ = true;
  for (TUDPSocket* socket : sockets_) {
    try {
      socket->Listen();
    } catch (const std::exception&) {
      // An interface that cannot join the group stays deaf; the others listen.
    }
  }
}

const TAnnouncedServiceData* TServicesAnnouncementClient::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return table_[size_t(Index)].get();
}

const TServiceNetwork* TServicesAnnouncementClient::Networks(int Index) const {
  if (Index < 0 || Index >= NetworkCount()) return nullptr;
  return &networks_[size_t(Index)];
}

String TServicesAnnouncementClient::GetNetworkNames(std::string_view Service) const {
  const String wanted = StripServiceTags(Service);
  String names;
  for (const TServiceNetwork& network : networks_) {
    const bool holds = std::any_of(network.Services.begin(), network.Services.end(),
                                   [&](const String& s) { return SameText(StripServiceTags(s), wanted); });
    if (holds) names += network.Name + ",";
  }
  return names;
}

const TServiceNetwork* TServicesAnnouncementClient::LocateNetwork(std::string_view Name) const {
  for (const TServiceNetwork& network : networks_) {
    if (SameText(network.Name, Name)) return &network;
  }
  return nullptr;
}

void TServicesAnnouncementClient::ReceiveDatagrams(TUDPSocket& Socket) {
  SocketAddress from;
  int n;
  while ((n = Socket.ReceiveFrom(receiveBlock_, kReceiveBlockSize, from)) >= 0) {
    ProcessDatagram(receiveBlock_, size_t(n), from.Host());
  }
}

void TServicesAnnouncementClient::ProcessDatagram(const uint8_t* Data, size_t Len, const String& Address) {
  TAnnouncedServicesList services;
  uint8_t type = 0;
  if (ParseAnnouncementDatagram(Data, Len, type, services) == 0) return;
  if (type == kAnnouncementMessage) AddOrTouchServices(services, Address);
  if (type == kRemovalMessage) RemoveServices(services, Address);
}

void TServicesAnnouncementClient::AddOrTouchServices(const TAnnouncedServicesList& Services, const String& Address) {
  const uint32_t now = GetTickCount();
  std::vector<const TAnnouncedServiceData*> added;
  for (int i = 0; i < Services.Count(); ++i) {
    const TAnnouncedService& s = *Services.Items(i);
    auto it = std::find_if(table_.begin(), table_.end(), [&](const TEntry& e) { return SameEntry(*e, s, Address); });
    if (it != table_.end()) {
      (*it)->LastSeen = now;
    } else if (Count() < kMaxServices) {
      table_.push_back(std::make_unique<TAnnouncedServiceData>(
          TAnnouncedServiceData{s.Network, Address, s.Service, s.Port, now}));
      added.push_back(table_.back().get());
    }
  }
  if (added.empty()) return;
  RebuildNetworks();
  for (const TAnnouncedServiceData* entry : added) {
    if (OnServiceAdded) OnServiceAdded(this, *entry);
  }
}

void TServicesAnnouncementClient::RemoveServices(const TAnnouncedServicesList& Services, const String& Address) {
  // Matched as an announcement matches, so whatever an announcement added its removal drops.
  RemoveEntries([&](const TAnnouncedServiceData& e) {
    for (int i = 0; i < Services.Count(); ++i) {
      if (SameEntry(e, *Services.Items(i), Address)) return true;
    }
    return false;
  });
}

void TServicesAnnouncementClient::ExpireServices() {
  const uint32_t now = GetTickCount();
  RemoveEntries([&](const TAnnouncedServiceData& e) { return uint32_t(now - e.LastSeen) > uint32_t(kExpiryInterval); });
}

void TServicesAnnouncementClient::RemoveEntries(const std::function<bool(const TAnnouncedServiceData&)>& Match) {
  std::vector<TEntry> removed;
  for (auto it = table_.begin(); it != table_.end();) {
    if (Match(**it)) {
      removed.push_back(std::move(*it));
      it = table_.erase(it);
    } else {
      ++it;
    }
  }
  if (removed.empty()) return;
  RebuildNetworks();
  for (const TEntry& entry : removed) {
    if (OnServiceRemoved) OnServiceRemoved(this, *entry);
  }
}

void TServicesAnnouncementClient::RebuildNetworks() {
  networks_.clear();
  for (const TEntry& entry : table_) {
    auto network = std::find_if(networks_.begin(), networks_.end(),
                                [&](const TServiceNetwork& n) { return SameText(n.Name, entry->Network); });
    if (network == networks_.end()) network = networks_.insert(networks_.end(), TServiceNetwork{entry->Network, {}});
    std::vector<String>& services = network->Services;
    auto at = std::lower_bound(services.begin(), services.end(), entry->Service,
                               [](const String& a, const String& b) { return CompareText(a, b) < 0; });
    if (at == services.end() || !SameText(*at, entry->Service)) services.insert(at, entry->Service);
  }
  std::stable_sort(networks_.begin(), networks_.end(),
                   [](const TServiceNetwork& a, const TServiceNetwork& b) { return CompareText(a.Name, b.Name) < 0; });
}

}  // namespace ostravix

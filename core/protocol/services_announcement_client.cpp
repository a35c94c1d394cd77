#include "core/protocol/services_announcement_client.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "core/base/text_helpers.h"
#include "platform/tick_clock.h"

namespace ostravix {

namespace {

// The identity of a table entry among its sender's; the port goes first, as the cheap test.
bool SameEntry(const TAnnouncedServiceData& e, const TAnnouncementReader::TEntry& s) {
  return e.Port == s.Port && SameTextLocale(e.Network, s.Network) && SameTextLocale(e.Service, s.Service);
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
  for (const TServiceNetwork& network : NetworkList()) {
    const bool holds = std::any_of(network.Services.begin(), network.Services.end(),
                                   [&](const String& s) { return SameTextLocale(StripServiceTags(s), wanted); });
    if (holds) names += network.Name + ",";
  }
  return names;
}

const TServiceNetwork* TServicesAnnouncementClient::LocateNetwork(std::string_view Name) const {
  for (const TServiceNetwork& network : NetworkList()) {
    if (SameTextLocale(network.Name, Name)) return &network;
  }
  return nullptr;
}

void TServicesAnnouncementClient::ReceiveDatagrams(TUDPSocket& Socket) {
  SocketAddress from;
  int n;
  int read = 0;
  const uint32_t start = GetTickCount();
  // 0 is also the answer of a socket that is gone, so an empty datagram ends the round too;
  // the level-triggered read event comes back for anything left behind.
  while (read < kMaxDatagramsPerTurn && (read == 0 || GetTickCount() - start < kMaxTurnMs) &&
         (n = Socket.ReceiveFrom(receiveBlock_, kReceiveBlockSize, from)) > 0) {
    if (ProcessDatagram(receiveBlock_, size_t(n), from.Host())) ++read;
  }
}

bool TServicesAnnouncementClient::ProcessDatagram(const uint8_t* Data, size_t Len, const String& Address) {
  if (!rate_.Admit(Address, GetTickCount64())) return false;
  uint8_t type = 0;
  if (reader_.Read(Data, Len, type) == 0) return true;
  if (type == kAnnouncementMessage) AddOrTouchServices(reader_.Entries(), Address);
  if (type == kRemovalMessage) RemoveServices(reader_.Entries(), Address);
  return true;
}

TAnnouncedServiceData* TServicesAnnouncementClient::FindEntry(const TSenderEntries* Own, const TReadEntry& Service) {
  if (!Own) return nullptr;
  for (TAnnouncedServiceData* entry : *Own) {
    if (SameEntry(*entry, Service)) return entry;
  }
  return nullptr;
}

TServicesAnnouncementClient::TSenderEntries* TServicesAnnouncementClient::SenderEntries(const String& Address) {
  const auto found = bySender_.find(Address);
  return found == bySender_.end() ? nullptr : &found->second;
}

void TServicesAnnouncementClient::AddOrTouchServices(const std::vector<TReadEntry>& Services, const String& Address) {
  const uint32_t now = GetTickCount();
  std::vector<const TAnnouncedServiceData*> added;
  // Nothing is removed meanwhile, so the sender's list stays where it is.
  TSenderEntries* own = SenderEntries(Address);
  for (const TReadEntry& s : Services) {
    if (TAnnouncedServiceData* known = FindEntry(own, s)) {
      known->LastSeen = now;
      continue;
    }
    if (Count() >= kMaxServices) continue;
    if (!own) own = &bySender_[Address];
    if (own->size() < size_t(kMaxServicesPerSender)) {
      table_.push_back(std::make_unique<TAnnouncedServiceData>(
          TAnnouncedServiceData{String(s.Network), Address, String(s.Service), s.Port, now}));
      own->push_back(table_.back().get());
      added.push_back(table_.back().get());
    }
  }
  if (added.empty()) return;
  networksStale_ = true;
  for (const TAnnouncedServiceData* entry : added) {
    if (OnServiceAdded) OnServiceAdded(this, *entry);
  }
}

void TServicesAnnouncementClient::RemoveServices(const std::vector<TReadEntry>& Services, const String& Address) {
  // Matched as an announcement matches, so whatever an announcement added its removal drops.
  for (const TReadEntry& s : Services) {
    // Looked up for each: a removal may take the sender's last entry, and its list with it.
    const TAnnouncedServiceData* entry = FindEntry(SenderEntries(Address), s);
    if (!entry) continue;
    const auto at = std::find_if(table_.begin(), table_.end(), [&](const TEntry& e) { return e.get() == entry; });
    RemoveEntryAt(size_t(at - table_.begin()));
  }
}

void TServicesAnnouncementClient::ExpireServices() {
  rate_.Report(GetTickCount64());
  const uint32_t now = GetTickCount();
  for (size_t i = table_.size(); i-- > 0;) {
    // A handler may have changed the table meanwhile.
    if (i < table_.size() && uint32_t(now - table_[i]->LastSeen) > uint32_t(kExpiryInterval)) RemoveEntryAt(i);
  }
}

void TServicesAnnouncementClient::RemoveEntryAt(size_t Index) {
  const TEntry entry = std::move(table_[Index]);
  table_.erase(table_.begin() + std::ptrdiff_t(Index));
  const auto sender = bySender_.find(entry->Address);
  if (sender != bySender_.end()) {
    std::erase(sender->second, entry.get());
    if (sender->second.empty()) bySender_.erase(sender);
  }
  networksStale_ = true;
  if (OnServiceRemoved) OnServiceRemoved(this, *entry);
}

const std::vector<TServiceNetwork>& TServicesAnnouncementClient::NetworkList() const {
  if (networksStale_) RebuildNetworks();
  return networks_;
}

void TServicesAnnouncementClient::RebuildNetworks() const {
  // The entries by network, then service, keeping table order among equal names: a service
  // name is kept as first heard, and a network is named as its first entry in the table spells it.
  std::vector<size_t> order(table_.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    const int c = CompareTextLocale(table_[a]->Network, table_[b]->Network);
    return c != 0 ? c < 0 : CompareTextLocale(table_[a]->Service, table_[b]->Service) < 0;
  });
  networks_.clear();
  size_t namedBy = 0;
  for (const size_t index : order) {
    const TAnnouncedServiceData& entry = *table_[index];
    if (networks_.empty() || !SameTextLocale(networks_.back().Name, entry.Network)) {
      networks_.push_back(TServiceNetwork{entry.Network, {}});
      namedBy = index;
    } else if (index < namedBy) {
      networks_.back().Name = entry.Network;
      namedBy = index;
    }
    std::vector<String>& services = networks_.back().Services;
    if (services.empty() || !SameTextLocale(services.back(), entry.Service)) services.push_back(entry.Service);
  }
  networksStale_ = false;
}

}  // namespace ostravix

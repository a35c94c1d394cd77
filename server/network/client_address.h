// TClientAddress: what the connections from one peer address hold together. The server
// counts a client by its address, not by its connections, so that a client that opens more
// connections gains no more of it:
//   - its connections count against its share of the connection cap;
//   - its sessions against its share of the sessions in all (Sessions, whose Max is that
//     share); the same tally is the group their turns share on the session threads;
//   - the entry itself is the group its connections' loads share on the command loader,
//     which runs one load of a group at a time;
//   - the lines its connections provoke go through one throttle (Lines);
//   - its sessions' claims on the memory budget against its share of it (Memory).
//
// A client is keyed by ClientAddressKey: an IPv6 client by its /64, the least a site is
// given, so that a client with a prefix of its own is still one client.
//
// TClientAddresses keeps the entries of the addresses that have connections; a connection
// holds its place in one through a TClientAddressHold. Service thread only, no lock.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/base/line_throttle.h"
#include "core/base/memory_share.h"
#include "core/base/types.h"
#include "server/sessions/analytics_sessions_manager.h"

namespace ostravix {

struct TClientAddress {
  explicit TClientAddress(String Text) : Address(std::move(Text)) {}

  const String Address;
  int Connections = 0;  // accepted and not yet released
  int Leaving = 0;      // of them, closed to make room
  const std::shared_ptr<TSessionTally> Sessions = std::make_shared<TSessionTally>();
  const std::shared_ptr<TLineThrottle> Lines = std::make_shared<TLineThrottle>();
  const std::shared_ptr<TMemoryShare> Memory = std::make_shared<TMemoryShare>();

  int Open() const { return Connections - Leaving; }
};

class TClientAddresses {
public:
  // The entry of Address; nullptr when it has none.
  TClientAddress* Find(const String& Address) const {
    const auto found = byAddress_.find(Address);
    return found == byAddress_.end() ? nullptr : found->second.get();
  }
  // The entry of Address, made with MaxSessions as its sessions' cap when it has none.
  std::shared_ptr<TClientAddress> Get(const String& Address, int MaxSessions) {
    std::shared_ptr<TClientAddress>& entry = byAddress_[Address];
    if (!entry) {
      entry = std::make_shared<TClientAddress>(Address);
      entry->Sessions->Max = MaxSessions;
    }
    return entry;
  }
  // Its last connection is released: the entry goes (the connections still hold it). An
  // entry made anew for the address since is not this one.
  void Forget(const TClientAddress& Entry) {
    const auto found = byAddress_.find(Entry.Address);
    if (Entry.Connections <= 0 && found != byAddress_.end() && found->second.get() == &Entry) byAddress_.erase(found);
  }
  int Count() const { return static_cast<int>(byAddress_.size()); }

private:
  std::unordered_map<String, std::shared_ptr<TClientAddress>> byAddress_;
};

// A connection's place in its address's entry: counted among its connections from when it
// is taken until it is released or goes, so that a connection whose constructor raises
// after taking it leaves no entry behind. Once the table has gone, releasing does nothing.
class TClientAddressHold {
public:
  TClientAddressHold(const std::shared_ptr<TClientAddresses>& Table, const String& Key, int MaxSessions)
      : table_(Table), entry_(Table->Get(Key, MaxSessions)) {
    ++entry_->Connections;
  }
  ~TClientAddressHold() { Release(); }
  TClientAddressHold(const TClientAddressHold&) = delete;
  TClientAddressHold& operator=(const TClientAddressHold&) = delete;

  TClientAddress& operator*() const { return *entry_; }
  TClientAddress* operator->() const { return entry_.get(); }
  TClientAddress* get() const { return entry_.get(); }

  void Release() {
    if (!std::exchange(held_, false)) return;
    --entry_->Connections;
    if (const auto table = table_.lock()) table->Forget(*entry_);
  }

private:
  const std::weak_ptr<TClientAddresses> table_;
  const std::shared_ptr<TClientAddress> entry_;
  bool held_ = true;
};

// The key of a client by the address it connects from, in text: an IPv4 address as it is;
// an IPv4-mapped IPv6 address as its IPv4 address; any other IPv6 address (its zone left
// out) as its /64, "2001:db8:1:2::/64"; anything else as it is.
String ClientAddressKey(std::string_view Address);

}  // namespace ostravix

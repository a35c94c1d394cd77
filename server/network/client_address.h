// TClientAddress: what the connections from one peer address hold together. The server
// counts a client by its address, not by its connections, so that a client that opens more
// connections gains no more of it:
//   - its connections count against its share of the connection cap;
//   - its sessions against its share of the sessions in all (Sessions, whose Max is that
//     share); the same tally is the group their turns share on the session threads;
//   - the entry itself is the group its connections' loads share on the command loader,
//     which runs one load of a group at a time;
//   - the lines its connections provoke go through one throttle (Lines).
//
// TClientAddresses keeps the entries of the addresses that have connections. Service
// thread only, no lock.
#pragma once

#include <memory>
#include <unordered_map>

#include "core/base/line_throttle.h"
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
  // Its last connection is released: the entry goes (the connections still hold it).
  void Forget(const TClientAddress& Entry) {
    if (Entry.Connections <= 0) byAddress_.erase(Entry.Address);
  }
  int Count() const { return static_cast<int>(byAddress_.size()); }

private:
  std::unordered_map<String, std::shared_ptr<TClientAddress>> byAddress_;
};

}  // namespace ostravix

// TRawSocket: the client socket of the socket layer. Beside what AsyncSocket does it counts
// every byte into the traffic counters, applies the Nagle setting and its pending settings
// before each connect or listen, and resolves host names on a "DNS Lookup" thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/net/dns_lookup.h"
#include "core/base/types.h"
#include "platform/async_socket.h"

namespace ostravix {

// The settings a raw socket applies before every Connect and Listen; their defaults are
// the socket's own.
struct TRawSocketSettings {
  String Addr = "0.0.0.0";
  String Port;
  String LocalAddr = "0.0.0.0";
  String LocalPort = "0";
  String Proto = "tcp";
  bool MultiCast = false;
  String MultiCastAddr;
  int MultiCastIpTTL = 1;
  bool ReuseAddr = false;
};

class TRawSocket : public AsyncSocket {
public:
  TRawSocket();
  ~TRawSocket() override;

  // The socket's own identity: its address while it lives, 0 once destroyed.
  uintptr_t FUID;
  TRawSocketSettings Pending;
  // Resolve Addr on a lookup thread before connecting (a numeric address too).
  bool ResolveByThread = true;

  // Applies the pending settings; then resolves (by thread) and connects. A host that does
  // not resolve is reported as OnSessionConnected with 11001 on this thread.
  void Connect() override;
  void Listen() override;
  // Also drops a pending lookup: a closed socket does not connect later.
  void Close() override;
  // Connecting while a lookup is pending.
  TSocketState State() const override;

protected:
  void TrafficIn(int bytes) override;
  void TrafficOut(int bytes) override;

private:
  void ApplyPendingSettings();
  void DetachLookup();
  void LookupDone(bool Success, const String& Address);

  TDnsLookup* lookup_ = nullptr;
  std::atomic<bool> lookupPending_{false};
};

}  // namespace ostravix

/*
 * Extends AsyncSocket with traffic counting and with pending settings copied in before each
 * connect or listen. Connect can also resolve the address on a lookup thread: a TDnsLookup result
 * comes back through LookupDone on the creating thread, and only then does the real connect start.
 * Close and the destructor detach a lookup that is still running, so its result is ignored.
 */
#include "core/net/raw_socket.h"

#include "core/config/tcpip_config.h"
#include "core/net/trafego.h"
#include "platform/socket_errors.h"

namespace ostravix {

TRawSocket::TRawSocket() : FUID(reinterpret_cast<uintptr_t>(this)) {}

TRawSocket::~TRawSocket() {
  FUID = 0;
  DetachLookup();
}

TSocketState TRawSocket::State() const {
  return lookupPending_.load(std::memory_order_acquire) ? ssConnecting : AsyncSocket::State();
}

void TRawSocket::TrafficIn(int bytes) { CountInputTraffic(bytes); }

void TRawSocket::TrafficOut(int bytes) { CountOutputTraffic(bytes); }

void TRawSocket::ApplyPendingSettings() {
  Addr = Pending.Addr;
  Port = Pending.Port;
  LocalAddr = Pending.LocalAddr;
  LocalPort = Pending.LocalPort;
  Proto = Pending.Proto;
  MultiCast = Pending.MultiCast;
  MultiCastAddr = Pending.MultiCastAddr;
  MultiCastIpTTL = Pending.MultiCastIpTTL;
  ReuseAddr = Pending.ReuseAddr;
  SetTcpNoDelay(!TCPIPConfig().UseNagleAlgorithm);
}

void TRawSocket::Connect() {
  const TSocketState state = RawState();
  // A pending lookup counts as in use even though the underlying state is still closed.
  if (lookupPending_ || (state != ssClosed && state != ssInvalid)) {
    throw ESocketError("Connect: socket already in use", sckAlreadyConnected);
  }
  ApplyPendingSettings();
  if (!ResolveByThread) {
    AsyncSocket::Connect();
    return;
  }
  DetachLookup();
  lookup_ = new TDnsLookup(Addr);
  lookup_->OnResult = [this](TDnsLookup*, bool Success, const String& Address) { LookupDone(Success, Address); };
  // Set before Start, so State reports connecting as soon as Connect returns.
  lookupPending_ = true;
  lookup_->Start();
}

void TRawSocket::Listen() {
  ApplyPendingSettings();
  AsyncSocket::Listen();
}

void TRawSocket::Close() {
  DetachLookup();
  AsyncSocket::Close();
}

void TRawSocket::DetachLookup() {
  if (!lookup_) return;
  lookup_->OnResult = nullptr;  // it frees itself when its result comes
  lookup_ = nullptr;
  lookupPending_ = false;
}

void TRawSocket::LookupDone(bool Success, const String& Address) {
  // The lookup frees itself after delivering its result, so the pointer is only dropped here.
  lookup_ = nullptr;
  lookupPending_ = false;
  if (!Success) {
    // This runs from the loop rather than inside Connect, so the failure is reported as an event
    // and not thrown.
    if (OnSessionConnected) Fire([&] { OnSessionConnected(this, sckHostNotFound); });
    return;
  }
  Addr = Address;
  uint16_t error = 0;
  try {
    AsyncSocket::Connect();
  } catch (const ESocketError& e) {
    error = e.Code();
  }
  // A connect error caught here reaches the caller only as OnSessionConnected with its code.
  if (error != 0 && OnSessionConnected) Fire([&] { OnSessionConnected(this, error); });
}

}  // namespace ostravix

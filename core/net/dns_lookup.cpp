#include "core/net/dns_lookup.h"

#include <sys/socket.h>

#include "platform/socket_address.h"

namespace ostravix {
namespace {
std::atomic<int> gLiveLookups{0};
}  // namespace

TDnsLookup::TDnsLookup(const String& Host)
    : TSimpleThread("DNS Lookup"), host_(Host), loop_(MessageLoop::CurrentShared()) {
  gLiveLookups.fetch_add(1, std::memory_order_relaxed);
}

TDnsLookup::~TDnsLookup() {
  TerminateAndWait();
  gLiveLookups.fetch_sub(1, std::memory_order_acq_rel);
}

int TDnsLookup::LiveCount() { return gLiveLookups.load(std::memory_order_acquire); }

void TDnsLookup::Execute() {
  success_ = false;
  try {
    if (!host_.empty()) {
      SocketAddress address;
      if (ResolveAddress(host_, 0, AF_UNSPEC, SOCK_STREAM, address) == 0) {
        address_ = address.Host();
        success_ = true;
      }
    }
  } catch (...) {
    success_ = false;
  }
  if (!loop_->PostTask([this] { Deliver(); })) {
    // The creating thread's loop has ended: nobody will take the result, so the thread
    // frees the lookup itself.
    SetFreeOnTerminate(true);
  }
}

void TDnsLookup::Deliver() {
  TResultHandler handler = OnResult;
  if (handler) {
    try {
      handler(this, success_, address_);
    } catch (...) {
      // The socket reports its own failures; a result is delivered once, whatever happens.
    }
  }
  delete this;
}

}  // namespace ostravix

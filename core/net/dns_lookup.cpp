#include "core/net/dns_lookup.h"

#include <sys/socket.h>

#include "platform/socket_address.h"

namespace ostravix {
namespace {
std::atomic<int> gLiveLookups{0};
}  // namespace

struct TDnsLookup::Handover {
  // The lookup thread and the creating loop: whoever is second frees the lookup.
  std::atomic<int> sides{2};
  // The loop's side is taken once, by the result or by the loop's end, whichever is first.
  std::atomic<bool> loopSideTaken{false};
};

TDnsLookup::TDnsLookup(const String& Host)
    : TSimpleThread("DNS Lookup"),
      host_(Host),
      loop_(MessageLoop::CurrentShared()),
      handover_(std::make_shared<Handover>()) {
  gLiveLookups.fetch_add(1, std::memory_order_relaxed);
  // A loop that ends drops the result it has not handled: the lookup is freed from there.
  // The observer touches the lookup only once it has taken the loop's side.
  endObserver_ = loop_->AddEndObserver([this, handover = handover_] {
    if (!handover->loopSideTaken.exchange(true)) Release(false);
  });
  if (endObserver_ == 0) {  // the loop has already ended
    handover_->loopSideTaken.store(true);
    handover_->sides.store(1);
  }
}

TDnsLookup::~TDnsLookup() {
  TerminateAndWait();
  loop_->RemoveEndObserver(endObserver_);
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
  // When the loop has ended, the post fails and the end observer has taken its side.
  loop_->PostTask([this, handover = handover_] {
    if (!handover->loopSideTaken.exchange(true)) Deliver();
  });
  Release(true);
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
  Release(false);
}

void TDnsLookup::Release(bool OnLookupThread) {
  if (handover_->sides.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (OnLookupThread) {
    SetFreeOnTerminate(true);  // the thread deletes the lookup as it ends
  } else {
    delete this;  // joins the thread, which has nothing left to do
  }
}

}  // namespace ostravix

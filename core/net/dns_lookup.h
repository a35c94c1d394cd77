// TDnsLookup: resolves one host name on a short-lived thread of its own ("DNS Lookup") and
// hands the result back to the thread that created it, so a socket never blocks its
// owner's loop on the resolver.
//
// Create it on the owner thread, set OnResult, Start it. The result runs OnResult (when it
// is still set) on the creating thread. Clearing OnResult on the creating thread detaches
// the lookup: its result is then ignored. The lookup frees itself, with its thread, once
// both its thread has handed the result over and the creating loop has handled it or
// ended (a loop that ends drops what it has not handled).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/threading/simple_thread.h"
#include "core/base/types.h"
#include "platform/message_loop.h"

namespace ostravix {

class TDnsLookup : public TSimpleThread {
public:
  using TResultHandler = std::function<void(TDnsLookup* Sender, bool Success, const String& Address)>;

  explicit TDnsLookup(const String& Host);
  ~TDnsLookup() override;

  const String& Host() const { return host_; }
  // Lookups created and not yet freed, process-wide: lets callers (tests) wait until every
  // result has been delivered.
  static int LiveCount();
  // Set and cleared on the creating thread only.
  TResultHandler OnResult;

protected:
  void Execute() override;

private:
  struct Handover;

  void Deliver();
  // Each side, the lookup thread and the creating loop, calls it once; the second frees.
  void Release(bool OnLookupThread);

  const String host_;
  const std::shared_ptr<MessageLoop> loop_;
  // Shared with the loop's end observer and the posted result, which may outlive the lookup.
  const std::shared_ptr<Handover> handover_;
  uint64_t endObserver_ = 0;
  // Written by the lookup thread before it posts the result, read after.
  bool success_ = false;
  String address_;
};

}  // namespace ostravix

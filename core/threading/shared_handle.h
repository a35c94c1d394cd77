// TSharedHandle: a private message target bound to the thread that creates it.
//
// It stands where the original had a hidden window: a handle on the creating thread's
// MessageLoop, with a few message identifiers of its own. Any thread may post or send it
// one of those identifiers; the handler runs on the owner thread while that thread pumps
// its loop. The caller gives the addresses of its identifier variables and reads the
// identifiers from them once the handle exists.
//
// Lifetime: the handle lives and dies on its owner thread. Destroy raises on any other
// thread; messages still queued for a destroyed handle are dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "core/base/exceptions.h"
#include "platform/message_loop.h"

namespace ostravix {

class EMessageNotRegistered : public Exception {
public:
  EMessageNotRegistered() : Exception("Message not registered") {}
};

class EHandleWrongThread : public Exception {
public:
  EHandleWrongThread() : Exception("Handle must be destroyed from the same thread that has created it") {}
};

class ETooManyMessageHandlers : public Exception {
public:
  ETooManyMessageHandlers() : Exception("Too many message handlers") {}
};

// One window message as the handler sees it.
struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

class TSharedHandle;

using PMessageHandleID = uint32_t*;
using TMessageArray = std::vector<PMessageHandleID>;
// True when the handler took the message.
using TMessageEvent = std::function<bool(TSharedHandle* Sender, TMessage& Message)>;

class TSharedHandle {
public:
  // Allocates one message identifier per element of AMessages (written through it) and
  // the handle on the calling thread's loop. Raises ETooManyMessageHandlers when more
  // identifiers are asked for than one handle may carry (MaxMsgPerHandle).
  TSharedHandle(const TMessageArray& AMessages, TMessageEvent AMessageHandler);
  // Releases the handle if Destroy has not. Never raises: on a foreign thread the handle
  // is released all the same, since a handler left behind would outlive its object.
  ~TSharedHandle();
  TSharedHandle(const TSharedHandle&) = delete;
  TSharedHandle& operator=(const TSharedHandle&) = delete;

  // Releases the identifiers and the handle; raises EHandleWrongThread off the owner
  // thread (and then changes nothing). A second call does nothing.
  void Destroy();

  // Raise EMessageNotRegistered unless Msg is one of this handle's identifiers (their
  // current values). PostMessage returns whether the message was queued; SendMessage
  // whether the handler ran (on the owner thread itself it runs at once).
  bool PostMessage(uint32_t Msg, uintptr_t wParam, intptr_t lParam);
  bool SendMessage(uint32_t Msg, uintptr_t wParam, intptr_t lParam);

  std::thread::id OwnerThread() const { return ownerThread_; }
  LoopHandle Handle() const { return handle_; }
  int MsgHandlersCount() const { return static_cast<int>(messages_.size()); }

private:
  void CheckRegistered(uint32_t Msg) const;
  void Release();

  const std::thread::id ownerThread_;
  const TMessageArray messages_;
  std::atomic<LoopHandle> handle_{0};
};

// The most message identifiers one handle may carry (100 unless set).
int MaxMsgPerHandle();
// Values below 10 are raised to 10.
void SetMaxMsgPerHandle(int value);
// Reads "MaxMsgPerHandle" of "Software\Quorvane\Global\Handles" (machine, else user
// settings; 100 when absent) into SetMaxMsgPerHandle. A deferred initialization procedure
// of the core modules; a failure leaves the limit as it was.
void ApplyMaxMsgPerHandleSetting();

// Handles the calling thread's pending messages until none is left (nothing when the
// thread has no loop).
void ProcessThreadMessages();

}  // namespace ostravix

#include "core/threading/shared_handle.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/config/config.h"

namespace ostravix {

namespace {

constexpr int kDefaultMaxMsgPerHandle = 100;
constexpr int kLeastMaxMsgPerHandle = 10;

std::atomic<int> gMaxMsgPerHandle{kDefaultMaxMsgPerHandle};

}  // namespace

int MaxMsgPerHandle() { return gMaxMsgPerHandle.load(std::memory_order_relaxed); }

void SetMaxMsgPerHandle(int value) {
  gMaxMsgPerHandle.store(std::max(value, kLeastMaxMsgPerHandle), std::memory_order_relaxed);
}

void ApplyMaxMsgPerHandleSetting() {
  try {
    SetMaxMsgPerHandle(ReadRegistryInteger("Software\\Quorvane\\Global\\Handles", "MaxMsgPerHandle",
                                           kDefaultMaxMsgPerHandle));
  } catch (...) {
    // The limit keeps its value.
  }
}

void ProcessThreadMessages() {
  MessageLoop* loop = MessageLoop::CurrentIfAny();
  if (!loop) return;
  while (loop->ProcessPending()) {
  }
}

TSharedHandle::TSharedHandle(const TMessageArray& AMessages, TMessageEvent AMessageHandler)
    : ownerThread_(std::this_thread::get_id()), messages_(AMessages) {
  if (MsgHandlersCount() > MaxMsgPerHandle()) throw ETooManyMessageHandlers();
  MessageLoop& loop = MessageLoop::Current();
  for (PMessageHandleID id : messages_) *id = loop.AllocateMessageId();
  // The loop keeps its own copy of the handler while it runs, so a handler may destroy
  // this object; nothing here is touched after the handler returns.
  handle_ = loop.CreateHandle([this, handler = std::move(AMessageHandler)](uint32_t msg, uintptr_t w, intptr_t l) {
    TMessage message{msg, w, l, 0};
    try {
      if (handler) handler(this, message);
    } catch (...) {
      // A handler's failure never reaches the loop.
    }
  });
}

TSharedHandle::~TSharedHandle() { Release(); }

void TSharedHandle::Destroy() {
  if (std::this_thread::get_id() != ownerThread_) throw EHandleWrongThread();
  Release();
}

void TSharedHandle::Release() {
  // The loop's identifiers are never reused, so there is nothing to give back for them.
  const LoopHandle handle = handle_.exchange(0);
  if (handle != 0) MessageLoop::DestroyHandle(handle);
}

void TSharedHandle::CheckRegistered(uint32_t Msg) const {
  const bool registered = std::any_of(messages_.begin(), messages_.end(), [Msg](PMessageHandleID id) { return *id == Msg; });
  if (!registered) throw EMessageNotRegistered();
}

bool TSharedHandle::PostMessage(uint32_t Msg, uintptr_t wParam, intptr_t lParam) {
  CheckRegistered(Msg);
  return MessageLoop::Post(handle_, Msg, wParam, lParam);
}

bool TSharedHandle::SendMessage(uint32_t Msg, uintptr_t wParam, intptr_t lParam) {
  CheckRegistered(Msg);
  return MessageLoop::Send(handle_, Msg, wParam, lParam);
}

}  // namespace ostravix

#include "core/threading/deferred_execute.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/threading/system_thread_scheduler.h"

namespace ostravix {

void TPendingProcEvent::Set(bool ran) {
  // Notifies under the lock: the waiter may free the event as soon as it sees it set.
  std::lock_guard lock(mutex_);
  set_ = true;
  ran_ = ran;
  cv_.notify_all();
}

bool TPendingProcEvent::Wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [this] { return set_; });
  return ran_;
}

TPendingProc::TPendingProc(TDeferredProc Method, TPendingProcEvent* Event)
    : method_(std::move(Method)), event_(Event) {}

TPendingProc::~TPendingProc() {
  if (event_) event_->Set(false);
}

void TPendingProc::Execute() {
  try {
    if (method_) method_();
  } catch (...) {
    // A deferred call's failure is its own; the waiter is released all the same.
  }
  if (TPendingProcEvent* event = std::exchange(event_, nullptr)) event->Set(true);
}

TPendingProcList::~TPendingProcList() { FreeAll(); }

int TPendingProcList::Add(TDeferredProc Method, TPendingProcEvent* Event) {
  return Add(new TPendingProc(std::move(Method), Event));
}

int TPendingProcList::Add(TPendingProc* Proc) {
  std::lock_guard lock(*this);
  return TSimpleLockableObjectList<TPendingProc>::Add(Proc);
}

void TPendingProcList::Delete(int Index) {
  std::lock_guard lock(*this);
  TSimpleLockableObjectList<TPendingProc>::Delete(Index);
}

void TPendingProcList::FreeAll() {
  std::vector<TPendingProc*> entries;
  {
    std::lock_guard lock(*this);
    entries.assign(begin(), end());
    Clear();
  }
  for (TPendingProc* entry : entries) delete entry;
}

TPendingProc* TPendingProcList::TakeFirst() {
  std::lock_guard lock(*this);
  if (DestroyRequested) return nullptr;
  if (Count() == 0) {
    MessagePending = false;
    return nullptr;
  }
  return Extract(0);
}

TDeferredExecute::TDeferredExecute() : list_(std::make_shared<TPendingProcList>()) {
  handle_ = std::make_unique<TSharedHandle>(TMessageArray{&executeMsg_, &pendingMsg_},
                                            [this](TSharedHandle*, TMessage& m) { return HandleMessage(m); });
  auto loop = MessageLoop::CurrentShared();
  loop_ = loop;
  // Calls still pending when the owner thread ends would never run: release them.
  endObserver_ = loop->AddEndObserver([weak = std::weak_ptr<TPendingProcList>(list_)] {
    if (auto list = weak.lock()) DropPending(*list);
  });
}

TDeferredExecute::~TDeferredExecute() {
  std::unique_ptr<TWorkerExecuteThread> retry;
  {
    std::lock_guard lock(retryLock_);
    destroying_ = true;
    retry = std::move(retry_);
  }
  retry.reset();  // waits for a retry in progress; the ones not started are dropped
  if (auto loop = loop_.lock()) loop->RemoveEndObserver(endObserver_);
  handle_.reset();
  {
    std::lock_guard lock(*list_);
    list_->DestroyRequested = true;
  }
  // Freed here, or by a handler still running (a call that freed its executor) once it
  // returns; either way the calls left are dropped unrun.
  list_.reset();
}

bool TDeferredExecute::Execute(TDeferredProc Method, TExecuteType ExecuteType) {
  switch (ExecuteType) {
    case etPost:
      return Queue(new TPendingProc(std::move(Method), nullptr));
    case etSend: {
      TPendingProc proc(std::move(Method), nullptr);
      return handle_->SendMessage(executeMsg_, reinterpret_cast<uintptr_t>(&proc), 0);
    }
    case etPostWait: {
      if (std::this_thread::get_id() == handle_->OwnerThread()) throw EDeferredWaitOnOwner();
      TPendingProcEvent done;
      try {
        Queue(new TPendingProc(std::move(Method), &done));
      } catch (...) {
        done.Wait();  // whoever holds the call sets the event before done goes away
        throw;
      }
      return done.Wait();
    }
  }
  return false;
}

int TDeferredExecute::PendingCount() {
  std::lock_guard lock(*list_);
  return list_->Count();
}

bool TDeferredExecute::Queue(TPendingProc* proc) {
  bool mustPost;
  {
    std::lock_guard lock(*list_);
    list_->Add(proc);
    mustPost = !list_->MessagePending;
    list_->MessagePending = true;
  }
  if (!mustPost) return true;  // the message on its way will find this call too
  try {
    return PostPendingMessage();
  } catch (...) {
    bool queued;
    {
      std::lock_guard lock(*list_);
      list_->MessagePending = false;
      queued = list_->Remove(proc);
    }
    if (queued) delete proc;
    throw;
  }
}

bool TDeferredExecute::PostPendingMessage() {
  if (handle_->PostMessage(pendingMsg_, 0, 0)) return true;
  if (!MessageLoop::IsReachable(handle_->Handle())) {
    DropPending(*list_);  // the owner thread has ended: nothing queued will ever run
    return false;
  }
  ScheduleRetry();
  return true;
}

void TDeferredExecute::ScheduleRetry() {
  std::lock_guard lock(retryLock_);
  if (destroying_) return;
  if (!retry_) retry_ = NewSystemThreadWorker();
  retry_->ThreadExecute([this] { RetryPost(); });
}

void TDeferredExecute::RetryPost() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  try {
    PostPendingMessage();
  } catch (...) {
    // The scheduler went away meanwhile; nothing is left to retry from.
  }
}

bool TDeferredExecute::HandleMessage(TMessage& Message) {
  if (Message.Msg == executeMsg_) {
    reinterpret_cast<TPendingProc*>(Message.WParam)->Execute();
    return true;
  }
  if (Message.Msg == pendingMsg_) {
    RunPending(list_);
    return true;
  }
  return false;
}

void TDeferredExecute::RunPending(const std::shared_ptr<TPendingProcList>& list) {
  // A call may free the executor and with it list_: hold the list for the whole pass and
  // touch nothing of the executor after the first call.
  const std::shared_ptr<TPendingProcList> held = list;
  while (TPendingProc* proc = held->TakeFirst()) {
    proc->Execute();
    delete proc;
  }
}

void TDeferredExecute::DropPending(TPendingProcList& list) {
  {
    std::lock_guard lock(list);
    list.MessagePending = false;
  }
  list.FreeAll();
}

}  // namespace ostravix

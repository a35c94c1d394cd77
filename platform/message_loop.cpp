/*
 * Runs one event loop per owning thread over an epoll instance, with an eventfd that other threads
 * write to wake it. A process-wide registry maps generation-tagged handles to a weak loop pointer
 * and a handler, so Post and Send find the target loop at call time and fail once the handle or
 * loop is gone. Posted messages, tasks and cross-thread sends share queues guarded by mutex_. Each
 * RunOnce pass handles ready descriptors, then sent messages, then a swapped-out batch of posted
 * ones, and it serves pending sends again before every posted message.
 */
#include "platform/message_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace ostravix {

struct MessageLoop::Message {
  LoopHandle handle = 0;
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  std::function<void()> task;  // set for PostTask entries
};

// Held by shared_ptr in both the sender and the queue, so it stays valid whichever side finishes
// last; done and ran are written by Complete under the same mutex the sender waits on.
struct MessageLoop::SentMessage {
  LoopHandle handle;
  uint32_t msg;
  uintptr_t wParam;
  intptr_t lParam;
  MessageLoop* waiterLoop;  // the sender's own loop, which it keeps serving; or nullptr
  std::mutex ownMutex;      // used when the sender has no loop
  std::condition_variable ownCv;
  bool done = false;
  bool ran = false;
};

struct MessageLoop::Watch {
  int fd;
  FdHandler handler;
};

// Process-wide table of handles. A slot's generation changes when its handle is destroyed,
// so a stale handle value never reaches a newer owner of the slot.
class LoopRegistry {
public:
  static LoopRegistry& Instance() {
    static LoopRegistry* registry = new LoopRegistry;  // lives to the very end of the process
    return *registry;
  }

  // Reuses the most recently freed slot first. The handle packs the slot's generation into the
  // high 32 bits and index + 1 into the low ones. Example: slot 0 at generation 1 gives
  // 0x100000001, so a valid handle is never 0.
  LoopHandle Create(std::weak_ptr<MessageLoop> loop, MessageHandler handler) {
    std::lock_guard lock(mutex_);
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.loop = std::move(loop);
    slot.handler = std::make_shared<MessageHandler>(std::move(handler));
    return (uint64_t(slot.generation) << 32) | (index + 1);
  }

  // Bumping the generation makes every copy of the old handle fail Find. After Destroy of
  // 0x100000001 the slot's generation is 2, and a new Create on that slot returns 0x200000001. A
  // stale or repeated handle is ignored.
  void Destroy(LoopHandle handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(handle);
    if (!slot) return;
    slot->loop.reset();
    slot->handler.reset();
    ++slot->generation;
    free_.push_back(static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1));
  }

  // Returns null once the loop object is freed; a loop that has ended but is still held is
  // returned, so callers check Ended or rely on the enqueue refusing it.
  std::shared_ptr<MessageLoop> LoopOf(LoopHandle handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(handle);
    return slot ? slot->loop.lock() : nullptr;
  }

  // Hands out a shared copy, so a handler already running keeps its target alive even if Destroy
  // resets the slot meanwhile.
  std::shared_ptr<MessageHandler> HandlerOf(LoopHandle handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = Find(handle);
    return slot ? slot->handler : nullptr;
  }

private:
  struct Slot {
    uint32_t generation = 1;
    std::weak_ptr<MessageLoop> loop;
    std::shared_ptr<MessageHandler> handler;
  };

  // A low half of 0 or past the table means no slot; a freed slot has its handler reset, so it is
  // rejected too.
  Slot* Find(LoopHandle handle) {
    const uint64_t low = handle & 0xFFFFFFFFu;
    if (low == 0 || low > slots_.size()) return nullptr;
    Slot& slot = slots_[low - 1];
    if (slot.generation != uint32_t(handle >> 32) || !slot.handler) return nullptr;
    return &slot;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

namespace {

// Owns the thread's loop and ends it when the thread ends.
struct LoopHolder {
  std::shared_ptr<MessageLoop> loop;
  ~LoopHolder();
};

// Its destructor runs at thread exit and ends the loop; other threads holding the loop through
// CurrentShared keep the object alive past that.
thread_local LoopHolder tLoop;

int CheckedFd(int fd, const char* what) {
  if (fd < 0) throw std::system_error(errno, std::generic_category(), what);
  return fd;
}

}  // namespace

MessageLoop& MessageLoop::Current() {
  // Uses new because the constructor is private and make_shared could not reach it.
  if (!tLoop.loop) tLoop.loop = std::shared_ptr<MessageLoop>(new MessageLoop);
  return *tLoop.loop;
}

MessageLoop* MessageLoop::CurrentIfAny() { return tLoop.loop.get(); }

std::shared_ptr<MessageLoop> MessageLoop::CurrentShared() {
  Current();
  return tLoop.loop;
}

// Serial 0 is kept for the eventfd, which is why watch serials start at 1; a failed epoll or
// eventfd creation throws std::system_error from here.
MessageLoop::MessageLoop()
    : owner_(std::this_thread::get_id()),
      epollFd_(CheckedFd(epoll_create1(EPOLL_CLOEXEC), "epoll_create1")),
      wakeFd_(CheckedFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd")) {
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = 0;  // serial 0 is the wake-up
  epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

// End returns at once when the loop already ended, so this call does nothing after the owner
// thread's exit.
MessageLoop::~MessageLoop() {
  End();
  close(wakeFd_);
  close(epollFd_);
}

namespace {
LoopHolder::~LoopHolder() {
  if (loop) loop->End();
}
}  // namespace

// Everything is swapped out under the lock and acted on after it, so sender wake-ups, message
// captures and observers never run with mutex_ held; only the first call does the work.
void MessageLoop::End() {
  std::deque<std::shared_ptr<SentMessage>> waiting;
  std::deque<Message> dropped;
  std::unordered_map<uint64_t, std::function<void()>> observers;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    waiting.swap(sent_);
    dropped.swap(posted_);
    postedMessages_ = 0;
    observers.swap(endObservers_);
  }
  // Each waiting sender's Send returns false.
  for (auto& s : waiting) Complete(*s, false);
  // Tasks are destroyed outside the lock: their captures may do anything.
  dropped.clear();
  for (auto& [id, observer] : observers) {
    try {
      observer();
    } catch (...) {
      std::fprintf(stderr, "message loop: end observer raised\n");
    }
  }
}

bool MessageLoop::Ended() {
  std::lock_guard lock(mutex_);
  return ended_;
}

uint64_t MessageLoop::AddEndObserver(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  if (ended_) return 0;
  const uint64_t id = nextEndObserver_++;
  endObservers_.emplace(id, std::move(observer));
  return id;
}

void MessageLoop::RemoveEndObserver(uint64_t id) {
  // Declared before the lock, so it is destroyed after the lock is released: the observer's
  // captures die outside mutex_.
  std::function<void()> removed;
  std::lock_guard lock(mutex_);
  auto it = endObservers_.find(id);
  if (it == endObservers_.end()) return;
  removed = std::move(it->second);
  endObservers_.erase(it);
}

bool MessageLoop::IsReachable(LoopHandle handle) {
  auto loop = LoopRegistry::Instance().LoopOf(handle);
  return loop && !loop->Ended();
}

LoopHandle MessageLoop::CreateHandle(MessageHandler handler) {
  return LoopRegistry::Instance().Create(weak_from_this(), std::move(handler));
}

void MessageLoop::DestroyHandle(LoopHandle handle) { LoopRegistry::Instance().Destroy(handle); }

// Not atomic, so owner thread only; each call returns the next value and adds one.
uint32_t MessageLoop::AllocateMessageId() { return nextMessageId_++; }

void MessageLoop::SetPostedLimit(size_t limit) {
  std::lock_guard lock(mutex_);
  postedLimit_ = limit;
}

// Only the first Wake since the eventfd was last drained writes to it; DispatchFdEvents clears
// wakePending_ after reading, so a later Wake writes again.
void MessageLoop::Wake() {
  if (!wakePending_.exchange(true, std::memory_order_acq_rel)) {
    const uint64_t one = 1;
    ssize_t n = write(wakeFd_, &one, sizeof one);
    (void)n;  // a full counter still leaves the fd readable
  }
}

bool MessageLoop::Post(LoopHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto loop = LoopRegistry::Instance().LoopOf(handle);
  if (!loop) return false;
  Message m;
  m.handle = handle;
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  return loop->EnqueuePosted(std::move(m));
}

// Only handle messages count toward postedLimit_. Example: with the limit at 2, a third Post
// before the owner runs DispatchPosted returns false; the batch swap resets the count to 0.
bool MessageLoop::EnqueuePosted(Message m) {
  {
    std::lock_guard lock(mutex_);
    if (ended_ || postedMessages_ >= postedLimit_) return false;
    posted_.push_back(std::move(m));
    ++postedMessages_;
    Wake();
  }
  return true;
}

bool MessageLoop::PostTask(std::function<void()> task) {
  Message m;
  m.task = std::move(task);
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    posted_.push_back(std::move(m));
    Wake();
  }
  return true;
}

bool MessageLoop::Send(LoopHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto loop = LoopRegistry::Instance().LoopOf(handle);
  if (!loop) return false;
  // On the owner thread the handler runs at once, ahead of anything already queued.
  if (loop->IsOwnerThread()) {
    if (!LoopRegistry::Instance().HandlerOf(handle)) return false;
    loop->Dispatch(Message{handle, msg, wParam, lParam, {}});
    return true;
  }
  return loop->SendFromOtherThread(handle, msg, wParam, lParam);
}

// notify_all under the lock also wakes an owner that is itself blocked in WaitServingSends, which
// then serves this message.
bool MessageLoop::SendFromOtherThread(LoopHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto sent = std::make_shared<SentMessage>();
  sent->handle = handle;
  sent->msg = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->waiterLoop = CurrentIfAny();
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    sent_.push_back(sent);
    Wake();
    sentCv_.notify_all();  // the owner may itself be blocked in a Send, serving its queue
  }

  // A sender with its own loop keeps serving sends addressed to that loop while it waits, so two
  // loops sending to each other both complete; a thread without a loop just blocks.
  if (sent->waiterLoop) {
    sent->waiterLoop->WaitServingSends(*sent);
  } else {
    std::unique_lock lock(sent->ownMutex);
    sent->ownCv.wait(lock, [&] { return sent->done; });
  }
  return sent->ran;
}

// Completion and new sends both signal sentCv_ under mutex_, so checking done and sent_ under the
// lock before waiting loses no wake-up.
void MessageLoop::WaitServingSends(SentMessage& sent) {
  std::unique_lock lock(mutex_);
  while (!sent.done) {
    if (!sent_.empty()) {
      lock.unlock();
      DispatchSent();
      lock.lock();
      continue;
    }
    sentCv_.wait(lock);
  }
}

// The lock and condition variable are the ones the sender waits on: its own loop's when it has
// one, otherwise the message's own.
void MessageLoop::Complete(SentMessage& sent, bool ran) {
  std::mutex& m = sent.waiterLoop ? sent.waiterLoop->mutex_ : sent.ownMutex;
  std::condition_variable& cv = sent.waiterLoop ? sent.waiterLoop->sentCv_ : sent.ownCv;
  // Notify with the lock held: once the sender sees done it may return, end its thread and
  // free its loop, condition variable included.
  std::lock_guard lock(m);
  sent.done = true;
  sent.ran = ran;
  cv.notify_all();
}

// Exceptions are reported and swallowed so one handler cannot stop the loop; handled_ counts tasks
// and messages whose handler raised, but not dropped messages.
void MessageLoop::Dispatch(const Message& m) {
  try {
    if (m.task) {
      m.task();
    } else if (auto handler = LoopRegistry::Instance().HandlerOf(m.handle)) {
      (*handler)(m.msg, m.wParam, m.lParam);
    } else {
      return;  // the handle was destroyed: the message is dropped
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "message loop: handler raised: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "message loop: handler raised an unknown exception\n");
  }
  handled_.fetch_add(1, std::memory_order_relaxed);
}

// Takes one message at a time under the lock, so sends that arrive while it runs are served in the
// same call; the sender gets false when the handle was destroyed before its turn.
bool MessageLoop::DispatchSent() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) break;
      sent = std::move(sent_.front());
      sent_.pop_front();
    }
    const bool alive = LoopRegistry::Instance().HandlerOf(sent->handle) != nullptr;
    if (alive) Dispatch(Message{sent->handle, sent->msg, sent->wParam, sent->lParam, {}});
    Complete(*sent, alive);
    any = true;
  }
  return any;
}

// Swaps out the whole queue, so messages posted by handlers during this batch wait for the next
// pass, and the limit counter starts over at once.
bool MessageLoop::DispatchPosted() {
  std::deque<Message> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(posted_);
    postedMessages_ = 0;
  }
  for (const Message& m : batch) {
    // Sent messages go first, as they did on the original platform, even mid-batch.
    DispatchSent();
    Dispatch(m);
  }
  return !batch.empty();
}

// Collects at most 64 events per call; the rest stay ready and return on the next pass, since the
// watches are level-triggered. An interrupted wait is retried with the same timeout.
bool MessageLoop::DispatchFdEvents(int timeoutMs) {
  epoll_event events[64];
  int n;
  do {
    n = epoll_wait(epollFd_, events, 64, timeoutMs);
  } while (n < 0 && errno == EINTR);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const uint64_t serial = events[i].data.u64;
    if (serial == 0) {
      uint64_t count;
      ssize_t r = read(wakeFd_, &count, sizeof count);
      (void)r;
      // Cleared after the read, so a Wake from here on writes the eventfd again and the next wait
      // returns.
      wakePending_.store(false, std::memory_order_release);
      continue;
    }
    auto it = watches_.find(serial);
    if (it == watches_.end()) continue;  // removed earlier in this pass
    // Copied out so the handler stays alive if it unwatches or rewatches its own fd, which erases
    // its map entry.
    std::shared_ptr<Watch> watch = it->second;
    try {
      watch->handler(events[i].events);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "message loop: fd handler raised: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "message loop: fd handler raised an unknown exception\n");
    }
    any = true;
  }
  return any;
}

// This is the only place that blocks; a message queued from another thread wakes it through the
// eventfd, and it is handled in this same pass.
bool MessageLoop::RunOnce(int timeoutMs) {
  bool any = DispatchFdEvents(timeoutMs);
  any |= DispatchSent();
  any |= DispatchPosted();
  return any;
}

bool MessageLoop::ProcessPending() { return RunOnce(0); }

// quit_ is reset after leaving, so a later Run starts fresh.
void MessageLoop::Run() {
  while (!quit_.load(std::memory_order_acquire)) RunOnce(-1);
  quit_.store(false, std::memory_order_release);
}

void MessageLoop::Quit() {
  // Queued like any message, as the original's quit message was: what was posted before
  // it still runs.
  Message m;
  // The task only sets the flag; Run sees it once the RunOnce that ran it returns.
  m.task = [this] { quit_.store(true, std::memory_order_release); };
  std::lock_guard lock(mutex_);
  if (ended_) return;
  posted_.push_back(std::move(m));
  Wake();
}

// Removing an old watch first lets a second WatchFd on the same fd replace its handler, and the
// fresh serial drops events still collected for the old one. If the add fails, the old watch is
// already gone.
void MessageLoop::WatchFd(int fd, uint32_t epollEvents, FdHandler handler) {
  UnwatchFd(fd);
  const uint64_t serial = nextWatchSerial_++;
  epoll_event ev{};
  ev.events = epollEvents;
  ev.data.u64 = serial;
  if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    throw std::system_error(errno, std::generic_category(), "epoll_ctl ADD");
  }
  watches_[serial] = std::make_shared<Watch>(Watch{fd, std::move(handler)});
  watchSerialByFd_[fd] = serial;
}

// Does nothing for an fd that is not watched, and keeps the serial, so the handler stays the same.
void MessageLoop::ModifyFd(int fd, uint32_t epollEvents) {
  auto it = watchSerialByFd_.find(fd);
  if (it == watchSerialByFd_.end()) return;
  epoll_event ev{};
  ev.events = epollEvents;
  ev.data.u64 = it->second;
  epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &ev);
}

void MessageLoop::UnwatchFd(int fd) {
  auto it = watchSerialByFd_.find(fd);
  if (it == watchSerialByFd_.end()) return;
  epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
  watches_.erase(it->second);
  watchSerialByFd_.erase(it);
}

}  // namespace ostravix

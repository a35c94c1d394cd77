// MessageLoop: one event loop per owner thread, in place of the original platform's hidden
// windows and message pumps.
//
// A loop belongs to the thread that first asks for it (MessageLoop::Current()). Other
// threads reach it through handles: Post queues a message and returns at once, Send
// blocks until the owner has handled it. Messages to a handle that was destroyed are
// dropped (handles carry a generation). Sockets watch their file descriptors on their
// owner's loop; every callback runs on the owner thread.
//
// Queues: the posted queue is bounded (a post can fail, as a full window message queue
// did); sent messages have their own queue and are handled before posted ones. A thread
// blocked in Send keeps handling the messages sent to its own loop, so two loops sending to
// each other at once both complete. When the owner thread ends, its loop ends: queued
// messages are dropped, waiting senders are released with false, later posts and sends
// fail at once, and the end observers run (so that waits on what the loop would have done
// can be released).
#pragma once

#include <sys/epoll.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ostravix {

// Identifies a message target: a slot index and the slot's generation. 0 is no handle.
using LoopHandle = uint64_t;

using MessageHandler = std::function<void(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;
using FdHandler = std::function<void(uint32_t epollEvents)>;

class MessageLoop : public std::enable_shared_from_this<MessageLoop> {
public:
  static constexpr size_t kDefaultPostedLimit = 10000;

  // The calling thread's loop, created on first use.
  static MessageLoop& Current();
  // The same, shared: other threads that keep a loop to post to or quit must hold it this
  // way, since the loop is freed when its thread ends.
  static std::shared_ptr<MessageLoop> CurrentShared();
  // The calling thread's loop, or nullptr when it has none.
  static MessageLoop* CurrentIfAny();

  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }
  std::thread::id OwnerThread() const { return owner_; }

  // --- handles (owner thread) ---------------------------------------------------------
  // A target whose messages run handler on this loop's thread.
  LoopHandle CreateHandle(MessageHandler handler);
  // Messages already queued for the handle are dropped when their turn comes. Any thread
  // (a handler already running on the owner goes on).
  static void DestroyHandle(LoopHandle handle);
  // A message identifier unique within this loop (registered window messages).
  uint32_t AllocateMessageId();

  // --- messages (any thread) ----------------------------------------------------------
  // Queues the message; false when the handle is gone, the queue is full or the loop ended.
  static bool Post(LoopHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam);
  // Runs the message's handler on the owner thread and waits for it (directly when called
  // on the owner thread). False when the handle is gone or the loop ended before it ran.
  static bool Send(LoopHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam);
  // Runs task on the owner thread. Not bounded: for the system's own plumbing (socket
  // flushes, lookup results), which must not be lost. False when the loop ended.
  bool PostTask(std::function<void()> task);

  // Bound of the posted queue (tests force it small).
  void SetPostedLimit(size_t limit);

  // True while the handle exists and its loop has not ended. A post to a reachable handle
  // that failed found the queue full and may succeed later; an unreachable one never will.
  static bool IsReachable(LoopHandle handle);

  // --- file descriptors (owner thread) ------------------------------------------------
  // Level-triggered epoll watch; handler gets the epoll event bits.
  void WatchFd(int fd, uint32_t epollEvents, FdHandler handler);
  void ModifyFd(int fd, uint32_t epollEvents);
  // Safe from inside any handler: an event already collected for fd is not delivered.
  void UnwatchFd(int fd);

  // --- running (owner thread, except Quit) --------------------------------------------
  // Handles messages and fd events until Quit.
  void Run();
  // Makes Run return once what was posted before has run; any thread.
  void Quit();
  // One non-blocking pass: ready fds, sent messages, then the posted messages queued so
  // far. Returns whether anything was handled.
  bool ProcessPending();
  // Blocks until something arrives (at most timeoutMs; -1 for no limit), then handles it.
  bool RunOnce(int timeoutMs);

  // Ends the loop: queued messages are dropped, waiting senders released with false,
  // later posts and sends fail, then the end observers run. Runs by itself when the owner
  // thread ends.
  void End();
  bool Ended();

  // observer runs once, on the thread that ends the loop (normally the owner as it exits).
  // Returns an id for RemoveEndObserver; 0, and nothing registered, when already ended.
  uint64_t AddEndObserver(std::function<void()> observer);
  // Any thread. Once removed the observer never starts; one already running may go on.
  void RemoveEndObserver(uint64_t id);

  // Messages handled so far (message-loop monitors read it).
  uint64_t HandledCount() const { return handled_.load(std::memory_order_relaxed); }

private:
  struct Message;
  struct SentMessage;
  struct Watch;
  friend class LoopRegistry;

  MessageLoop();
  bool EnqueuePosted(Message m);
  bool EnqueueTask(std::function<void()> task);
  bool SendFromOtherThread(LoopHandle handle, uint32_t msg, uintptr_t wParam, intptr_t lParam);
  void Wake();  // with mutex_ held
  bool DispatchFdEvents(int timeoutMs);
  bool DispatchSent();
  bool DispatchPosted();
  void Dispatch(const Message& m);
  void Complete(SentMessage& sent, bool ran);
  // Waits for a sent message to complete while serving sends addressed to this loop.
  void WaitServingSends(SentMessage& sent);

  const std::thread::id owner_;
  const int epollFd_;
  const int wakeFd_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> wakePending_{false};
  std::atomic<uint64_t> handled_{0};
  uint32_t nextMessageId_ = 0xC000;  // the range of registered window messages

  std::mutex mutex_;  // guards the queues and ended_
  std::condition_variable sentCv_;
  bool ended_ = false;
  size_t postedLimit_ = kDefaultPostedLimit;
  size_t postedMessages_ = 0;  // queued handle messages; tasks do not count against the limit
  std::deque<Message> posted_;
  std::deque<std::shared_ptr<SentMessage>> sent_;
  std::unordered_map<uint64_t, std::function<void()>> endObservers_;
  uint64_t nextEndObserver_ = 1;

  // Owner thread only. Events carry the watch's serial, so an event collected for a watch
  // that was removed (or replaced on the same fd) in the same pass is recognised and dropped.
  std::unordered_map<int, uint64_t> watchSerialByFd_;
  std::unordered_map<uint64_t, std::shared_ptr<Watch>> watches_;
  uint64_t nextWatchSerial_ = 1;
};

}  // namespace ostravix

// TSharedTimer: a timer whose handler runs on the thread that created it, through a
// message on that thread's loop. One process-wide engine thread, "Shared Timer Engine",
// measures the shared timers on a 10 ms grid and posts to the owners of the due ones; all
// handler work runs on the owner threads, and timers cost no thread of their own. The
// engine sleeps until the grid tick at which its earliest timer falls due (for ever while
// none is enabled) and is woken whenever a timer may fall due earlier than that: added,
// enabled, its interval changed, its handler set, or its message handled only after its
// next interval had passed. A tick with nothing due is never made, so timers fire at the
// same ticks as if the engine ticked every 10 ms.
//
// At most one timer message per timer is on its way at any time: an owner that was busy
// for a long while gets one message, not a burst. The period runs from post to post: the
// interval rounded up to the 10 ms tick, and never shorter than the owner takes to handle
// the previous message. A post that fails (the owner's queue full, its loop ended) counts
// as one: the timer is tried again an interval later.
//
// Lifetimes: a timer is made by CreateSharedTimer on its owner thread and released by
// FreeSharedTimer on that same thread (also from inside its own handler); the engine frees
// the object when it takes in the removal, or FreeSharedTimer frees it at once when there is no
// engine. The engine exists between CreateSharedTimerEngine and FreeSharedTimerEngine,
// which the deferred library initialization runs first and last.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/threading/shared_handle.h"

namespace ostravix {

class TSharedTimerEngine;

class TSharedTimer {
public:
  using TTimerEvent = std::function<void(TSharedTimer* Sender)>;

  bool Enabled() const { return enabled_.load(); }
  // A change restarts the interval from now and hands the timer to the engine; the same
  // value does nothing. Owner thread.
  void SetEnabled(bool value);

  // Milliseconds; a change alone does not restart the measurement. A negative interval
  // is always due.
  int Interval() const { return interval_.load(); }
  void SetInterval(int value);

  // Owner thread. Exceptions raised by the handler are discarded; the timer keeps running.
  void SetOnTimer(TTimerEvent handler);

private:
  friend TSharedTimer* CreateSharedTimer();
  friend void FreeSharedTimer(TSharedTimer*& Timer);
  friend class TSharedTimerEngine;

  TSharedTimer();
  ~TSharedTimer();
  TSharedTimer(const TSharedTimer&) = delete;
  TSharedTimer& operator=(const TSharedTimer&) = delete;

  // Engine thread: posts the timer message when the timer is due.
  void Check();
  // Engine thread: milliseconds from now until the timer falls due (0 or less once it is),
  // or nullopt when it is disabled, has no handler, or waits for its owner to handle its
  // message past its next interval (the owner then wakes the engine).
  std::optional<int64_t> MsUntilDue() const;
  bool Overdue() const;
  // Owner thread: has the engine this timer is registered with look at it again.
  void WakeEngine();
  // Owner thread.
  bool HandleMessage(TMessage& Message);
  // Owner thread: releases the handle and hands the timer to the engine to free, or frees
  // it at once when there is no engine. Raises EHandleWrongThread off the owner thread.
  void Release();

  std::atomic<bool> enabled_{false};
  std::atomic<int> interval_{1000};
  std::atomic<uint32_t> lastTick_;
  std::atomic<bool> posted_{false};  // a timer message is on its way and not yet handled
  std::atomic<bool> hasHandler_{false};

  std::mutex timerLock_;  // serializes the engine's post with the release of the handle
  std::unique_ptr<TSharedHandle> handle_;
  uint32_t messageId_ = 0;

  const std::thread::id ownerThread_;
  // Owner thread only.
  TTimerEvent onTimer_;
  uint64_t registeredWith_ = 0;  // the engine it was handed to (0: none)
  bool inHandler_ = false;
  bool freeRequested_ = false;
};

// A timer bound to the calling thread: interval 1000 ms, disabled, no handler. The thread
// must pump its loop for the handler to run.
TSharedTimer* CreateSharedTimer();
// Nothing for nullptr. Clears the handler at once, so it is never called again, then
// releases the timer and sets Timer to nullptr. Raises EHandleWrongThread off the owner
// thread, leaving the timer and Timer untouched.
void FreeSharedTimer(TSharedTimer*& Timer);

class TSharedTimerEngine {
public:
  static constexpr uint32_t kTickMs = 10;

  // Without its own thread, someone else calls Tick (tests drive it that way).
  explicit TSharedTimerEngine(bool OwnThread);
  // Stops the thread, then frees the timers waiting to be removed; active timers are not
  // freed.
  ~TSharedTimerEngine();
  TSharedTimerEngine(const TSharedTimerEngine&) = delete;
  TSharedTimerEngine& operator=(const TSharedTimerEngine&) = delete;

  // Any thread: each queues the timer for the engine, whose thread takes it in at once.
  void AddTimer(TSharedTimer* Timer);
  void RemoveTimer(TSharedTimer* Timer);
  void UpdateTimer(TSharedTimer* Timer);
  // Any thread: the engine's thread takes in the queues and looks at its timers again.
  void Wake();
  // Any thread: whether additions, updates or removals wait to be taken in. For tests.
  bool Queued() const;

  // One engine tick: checks the enabled timers, then takes in the queued additions,
  // updates and removals. Only the engine's thread, or the creator of an engine without
  // one, calls this and the two below.
  void Tick();
  void TakeQueued();
  // The next tick with a timer to check, in the 64-bit ticks of the tick clock: the time
  // the earliest enabled timer falls due, rounded up to the 10 ms grid (multiples of 10 ms
  // of that clock). For a timer already due that is the grid tick at or after the moment
  // it fell due: in the past, or up to 9 ms ahead when it fell due within the grid step
  // that holds now. nullopt while none can fall due without a wake-up.
  std::optional<uint64_t> NextTick() const;

  // Distinguishes this engine from earlier ones of the process.
  uint64_t Id() const { return id_; }

private:
  class TEngineThread;

  void Queue(std::vector<TSharedTimer*>& queue, TSharedTimer* Timer);

  const uint64_t id_;
  // The engine thread's own lists.
  std::vector<TSharedTimer*> active_;
  std::vector<TSharedTimer*> enabled_;

  mutable std::mutex queueLock_;
  std::vector<TSharedTimer*> toAdd_, toUpdate_, toRemove_;

  std::unique_ptr<TEngineThread> thread_;  // last: stopped first
};

// Nothing when the engine already exists.
void CreateSharedTimerEngine(bool OwnThread = true);
// Stops the engine's thread and frees it; timers released meanwhile on other threads wait
// for it and then free themselves.
void FreeSharedTimerEngine();
// The process's engine, or nullptr. Valid until FreeSharedTimerEngine.
TSharedTimerEngine* SharedTimerEngine();

}  // namespace ostravix

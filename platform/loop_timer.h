// LoopTimer: a one-shot timer whose callback runs on its owner's MessageLoop, built on a
// timerfd the loop watches. Sockets use it for their time-outs, so they need no shared
// timer engine. Owner thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/message_loop.h"

namespace ostravix {

class LoopTimer {
public:
  explicit LoopTimer(MessageLoop& loop) : loop_(loop) {}
  ~LoopTimer();
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;

  // Makes the timer's descriptor now, when there is none yet, so that a later Start needs
  // no new descriptor (a timer that must work when the process has none left). Raises
  // std::system_error when it cannot.
  void Prepare();
  // (Re)arms the timer: onFire runs once, ms milliseconds from now, unless stopped first.
  // onFire may destroy the timer. Raises as Prepare on the first use.
  void Start(uint32_t ms, std::function<void()> onFire);
  void Stop();
  bool Active() const { return active_; }

private:
  void Fired();

  MessageLoop& loop_;
  int fd_ = -1;
  bool active_ = false;
  std::function<void()> onFire_;
};

}  // namespace ostravix

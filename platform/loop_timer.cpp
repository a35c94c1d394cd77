#include "platform/loop_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ostravix {

LoopTimer::~LoopTimer() {
  if (fd_ < 0) return;
  loop_.UnwatchFd(fd_);
  close(fd_);
}

void LoopTimer::Prepare() {
  if (fd_ >= 0) return;
  const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
  try {
    loop_.WatchFd(fd, EPOLLIN, [this](uint32_t) { Fired(); });
  } catch (...) {
    close(fd);
    throw;
  }
  fd_ = fd;
}

void LoopTimer::Start(uint32_t ms, std::function<void()> onFire) {
  Prepare();
  onFire_ = std::move(onFire);
  itimerspec spec{};
  // A zero value would disarm the timer: the shortest wait is a nanosecond.
  spec.it_value.tv_sec = ms / 1000;
  spec.it_value.tv_nsec = ms ? long(ms % 1000) * 1000000L : 1;
  timerfd_settime(fd_, 0, &spec, nullptr);
  active_ = true;
}

void LoopTimer::Stop() {
  if (!active_) return;
  active_ = false;
  itimerspec none{};
  timerfd_settime(fd_, 0, &none, nullptr);
}

void LoopTimer::Fired() {
  // Nothing to read: the timer was re-armed after this event was collected (re-arming
  // clears the expiration count).
  uint64_t expirations;
  if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
  if (!active_) return;  // stopped after the event was collected
  active_ = false;
  std::function<void()> fire = onFire_;  // the callback may destroy this timer
  fire();
}

}  // namespace ostravix

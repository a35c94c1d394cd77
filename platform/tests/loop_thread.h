// A thread that owns a message loop and runs it until stopped, for tests of code that
// must run on an owner thread other than the test's.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/message_loop.h"

namespace ostravix::testing_support {

// Generous: only a broken implementation ever waits this long.
constexpr auto kPatience = std::chrono::seconds(20);

class LoopThread {
public:
  LoopThread() {
    std::promise<std::shared_ptr<MessageLoop>> ready;
    auto loop = ready.get_future();
    thread_ = std::thread([&ready] {
      ready.set_value(MessageLoop::CurrentShared());
      MessageLoop::Current().Run();
    });
    loop_ = loop.get();
  }
  ~LoopThread() { Stop(); }
  LoopThread(const LoopThread&) = delete;
  LoopThread& operator=(const LoopThread&) = delete;

  // Lets everything posted so far run, then ends the thread (and with it the loop).
  void Stop() {
    if (!thread_.joinable()) return;
    loop_->Quit();
    thread_.join();
  }

  MessageLoop& loop() { return *loop_; }
  std::thread::id id() const { return thread_.get_id(); }

  // Runs fn on the loop's thread and waits for its result.
  template <class F>
  auto OnOwner(F fn) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    loop_->PostTask([&task] { task(); });
    return result.get();
  }

private:
  std::thread thread_;
  std::shared_ptr<MessageLoop> loop_;
};

// Pumps the calling thread's loop until done() holds; false when patience ran out.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MessageLoop::Current().RunOnce(5);
  }
  return true;
}

}  // namespace ostravix::testing_support

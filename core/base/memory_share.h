// TMemoryShare: what one client's claims hold against its share of the memory budget
// (memory_budget.h), so that one client cannot take all of it. Unlike the budget it reads
// no resident memory: a claim is held from when it is taken until it goes, and is taken
// only while it fits in the share whole.
//
// Threads: any; a claim may go on another thread than the one that took it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace ostravix {

class TMemoryShare {
public:
  // Holds Bytes more when the share of Limit bytes keeps them (a Limit of 0 or less keeps
  // everything).
  bool Take(int64_t Bytes, int64_t Limit) {
    int64_t held = held_.load(std::memory_order_relaxed);
    do {
      if (Limit > 0 && held + Bytes > Limit) return false;
    } while (!held_.compare_exchange_weak(held, held + Bytes, std::memory_order_relaxed));
    return true;
  }
  void Give(int64_t Bytes) { held_.fetch_sub(Bytes, std::memory_order_relaxed); }
  int64_t Held() const { return held_.load(std::memory_order_relaxed); }

private:
  std::atomic<int64_t> held_{0};
};

// One claim taken on a share, given back when it goes. Empty when not taken.
class TMemoryShareClaim {
public:
  TMemoryShareClaim() = default;
  TMemoryShareClaim(std::shared_ptr<TMemoryShare> Share, int64_t Bytes, int64_t Limit) {
    if (Share && Share->Take(Bytes, Limit)) {
      share_ = std::move(Share);
      bytes_ = Bytes;
    }
  }
  ~TMemoryShareClaim() { End(); }
  TMemoryShareClaim(TMemoryShareClaim&& Other) noexcept { *this = std::move(Other); }
  TMemoryShareClaim& operator=(TMemoryShareClaim&& Other) noexcept {
    if (this != &Other) {
      End();
      share_ = std::move(Other.share_);
      bytes_ = std::exchange(Other.bytes_, 0);
    }
    return *this;
  }

  bool Taken() const { return share_ != nullptr; }
  void End() {
    if (share_) share_->Give(bytes_);
    share_.reset();
    bytes_ = 0;
  }

private:
  std::shared_ptr<TMemoryShare> share_;
  int64_t bytes_ = 0;
};

}  // namespace ostravix

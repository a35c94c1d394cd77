// TMemoryBudget: the memory the process keeps to, as a proxy's overload manager does. Once
// what it holds reaches the budget, new work that needs memory (a session, a large frame)
// is refused, and what was admitted before is served.
//
// What it holds is measured cheaply: the process's resident memory as last sampled (once a
// second), plus what was admitted that the sample may not hold yet: claims still open (a
// frame still arriving, a session not fed yet, at what it will hold once fed), and claims
// settled since the sample (their memory is resident now, or gone). A claim is admitted
// while that sum is below the budget, whatever its size, so memory passes the budget by one
// claim's worth at most, however many threads claim at once.
//
// Threads: any; each call is a few atomic operations.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostravix {

class TMemoryBudget {
public:
  // 0 or less: no budget, everything admitted.
  explicit TMemoryBudget(int64_t Bytes = 0) : bytes_(Bytes) {}
  TMemoryBudget(const TMemoryBudget&) = delete;
  TMemoryBudget& operator=(const TMemoryBudget&) = delete;

  int64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }
  bool Limited() const { return Bytes() > 0; }
  void SetBytes(int64_t Bytes) { bytes_.store(Bytes, std::memory_order_relaxed); }

  // What has been settled so far, taken before the resident memory is read: the claims
  // settled while it is read are not in the reading, and Sample(Resident, Mark) keeps them.
  int64_t SettledMark() const { return settled_.load(std::memory_order_relaxed); }
  // The process's resident memory, freshly read: the claims settled up to Mark are in it.
  void Sample(int64_t Resident, int64_t Mark);
  // For a reading that no claim settles across (one thread claims and reads).
  void Sample(int64_t Resident) { Sample(Resident, SettledMark()); }
  // The resident memory as sampled, with the open and the newly settled claims.
  int64_t Held() const;
  bool Exceeded() const { return Limited() && Held() >= Bytes(); }

  // Opens a claim of Bytes unless the budget is exceeded.
  bool Admit(int64_t Bytes);
  // An admitted claim's memory is resident now, or was not needed after all.
  void Settle(int64_t Bytes);
  // An admitted claim that took no memory at all: given back whole, not counted as settled.
  void Cancel(int64_t Bytes);

private:
  std::atomic<int64_t> bytes_;
  std::atomic<int64_t> resident_{0};
  std::atomic<int64_t> open_{0};
  std::atomic<int64_t> settled_{0};
};

// One admitted claim on a budget, settled when it goes (or at End). Empty when not
// admitted. Not for two threads at once.
class TMemoryClaim {
public:
  TMemoryClaim() = default;
  // Admits Bytes on Budget; without a budget (nullptr) it is admitted and holds nothing.
  TMemoryClaim(TMemoryBudget* Budget, int64_t Bytes);
  ~TMemoryClaim() { End(); }
  TMemoryClaim(TMemoryClaim&& Other) noexcept;
  TMemoryClaim& operator=(TMemoryClaim&& Other) noexcept;

  bool Admitted() const { return admitted_; }
  void End();
  // Its memory was never taken (what it was for was refused): given back untouched.
  void Cancel();

private:
  TMemoryBudget* budget_ = nullptr;
  int64_t bytes_ = 0;
  bool admitted_ = false;
};

}  // namespace ostravix

#include "core/base/memory_budget.h"

#include <utility>

namespace ostravix {

void TMemoryBudget::Sample(int64_t Resident, int64_t Mark) {
  resident_.store(Resident, std::memory_order_relaxed);
  // Only what the reading holds leaves: a claim settled since the mark stays counted.
  settled_.fetch_sub(Mark, std::memory_order_relaxed);
}

int64_t TMemoryBudget::Held() const {
  return resident_.load(std::memory_order_relaxed) + open_.load(std::memory_order_relaxed) +
         settled_.load(std::memory_order_relaxed);
}

bool TMemoryBudget::Admit(int64_t Bytes) {
  // Judged and added as one step on what is open: of claims racing at the bound one wins,
  // the others see it.
  int64_t open = open_.load(std::memory_order_relaxed);
  do {
    if (Limited() && resident_.load(std::memory_order_relaxed) + open + settled_.load(std::memory_order_relaxed) >=
                         this->Bytes()) {
      return false;
    }
  } while (!open_.compare_exchange_weak(open, open + Bytes, std::memory_order_relaxed));
  return true;
}

void TMemoryBudget::Settle(int64_t Bytes) {
  // Counted as settled before it stops counting as open, so Held never dips meanwhile.
  settled_.fetch_add(Bytes, std::memory_order_relaxed);
  open_.fetch_sub(Bytes, std::memory_order_relaxed);
}

void TMemoryBudget::Cancel(int64_t Bytes) { open_.fetch_sub(Bytes, std::memory_order_relaxed); }

TMemoryClaim::TMemoryClaim(TMemoryBudget* Budget, int64_t Bytes) : admitted_(!Budget || Budget->Admit(Bytes)) {
  if (Budget && admitted_) {
    budget_ = Budget;
    bytes_ = Bytes;
  }
}

TMemoryClaim::TMemoryClaim(TMemoryClaim&& Other) noexcept { *this = std::move(Other); }

TMemoryClaim& TMemoryClaim::operator=(TMemoryClaim&& Other) noexcept {
  if (this != &Other) {
    End();
    budget_ = std::exchange(Other.budget_, nullptr);
    bytes_ = std::exchange(Other.bytes_, 0);
    admitted_ = std::exchange(Other.admitted_, false);
  }
  return *this;
}

void TMemoryClaim::Cancel() {
  if (budget_) budget_->Cancel(bytes_);
  budget_ = nullptr;
  End();
}

void TMemoryClaim::End() {
  if (budget_) budget_->Settle(bytes_);
  budget_ = nullptr;
  bytes_ = 0;
  admitted_ = false;
}

}  // namespace ostravix

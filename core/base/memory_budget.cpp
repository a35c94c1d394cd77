#include "core/base/memory_budget.h"

#include <utility>

namespace ostravix {

void TMemoryBudget::Sample(int64_t Resident) {
  resident_.store(Resident, std::memory_order_relaxed);
  settled_.store(0, std::memory_order_relaxed);
}

int64_t TMemoryBudget::Held() const {
  return resident_.load(std::memory_order_relaxed) + open_.load(std::memory_order_relaxed) +
         settled_.load(std::memory_order_relaxed);
}

bool TMemoryBudget::Admit(int64_t Bytes) {
  if (Exceeded()) return false;
  open_.fetch_add(Bytes, std::memory_order_relaxed);
  return true;
}

void TMemoryBudget::Settle(int64_t Bytes) {
  open_.fetch_sub(Bytes, std::memory_order_relaxed);
  settled_.fetch_add(Bytes, std::memory_order_relaxed);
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

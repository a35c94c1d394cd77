/*
 * Keeps a per-thread chain of open budgets, linked from inner to outer. Each constructor pushes
 * itself and each destructor pops back to the budget it found. Every charge, remaining amount and
 * exceeded check walks the whole chain.
 */
#include "core/base/inflate_budget.h"

#include <algorithm>
#include <cstdint>

namespace ostravix {
namespace {

thread_local TInflateBudget* tOpenBudget = nullptr;

}  // namespace

TInflateBudget::TInflateBudget(size_t Limit) : limit_(Limit), outer_(tOpenBudget) { tOpenBudget = this; }

TInflateBudget::~TInflateBudget() { tOpenBudget = outer_; }

bool TInflateBudget::Draw(size_t Bytes) {
  for (TInflateBudget* b = this; b != nullptr; b = b->outer_) {
    // Saturates at SIZE_MAX instead of wrapping, so a huge charge can never make used_ small
    // again.
    b->used_ = Bytes > SIZE_MAX - b->used_ ? SIZE_MAX : b->used_ + Bytes;
    if (b->used_ > b->limit_) b->exceeded_ = true;
  }
  return !Exceeded();
}

size_t TInflateBudget::Left() const {
  size_t left = SIZE_MAX;
  for (const TInflateBudget* b = this; b != nullptr; b = b->outer_) {
    left = std::min(left, b->used_ < b->limit_ ? b->limit_ - b->used_ : 0);
  }
  return left;
}

bool TInflateBudget::Exceeded() const {
  for (const TInflateBudget* b = this; b != nullptr; b = b->outer_) {
    if (b->exceeded_) return true;
  }
  return false;
}

TInflateBudget* OpenInflateBudget() { return tOpenBudget; }

}  // namespace ostravix

/*
 * Keeps one chain of open budgets per thread: each constructor puts itself in front of the
 * thread's innermost budget and the destructor restores that one, so budgets must close in reverse
 * order of opening.
 */
#include "core/serialization/param_budget.h"

#include <algorithm>

namespace ostravix {
namespace {

thread_local TParamBudget* tOpenBudget = nullptr;

}  // namespace

TParamBudget::TParamBudget(int64_t Limit, int64_t BlockLimit)
    : limit_(Limit), blockLimit_(BlockLimit), outer_(tOpenBudget) {
  tOpenBudget = this;
}

TParamBudget::~TParamBudget() { tOpenBudget = outer_; }

bool TParamBudget::Draw(int64_t Count) {
  for (TParamBudget* b = this; b != nullptr; b = b->outer_) {
    // Comparing against what is left avoids overflowing used_ + Count; a refusal happens before
    // any budget in the chain is charged.
    if (Count > b->blockLimit_ || Count > b->limit_ - b->used_) {
      b->exceeded_ = true;
      return false;
    }
  }
  for (TParamBudget* b = this; b != nullptr; b = b->outer_) {
    b->used_ += Count;
    b->largestBlock_ = std::max(b->largestBlock_, Count);
  }
  return true;
}

bool TParamBudget::Exceeded() const {
  for (const TParamBudget* b = this; b != nullptr; b = b->outer_) {
    if (b->exceeded_) return true;
  }
  return false;
}

bool DrawParamBudget(int64_t Count) { return tOpenBudget == nullptr || tOpenBudget->Draw(Count); }

}  // namespace ostravix

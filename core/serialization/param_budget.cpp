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
  if (Count > blockLimit_ || Count > limit_ - used_) {
    exceeded_ = true;
    return false;
  }
  used_ += Count;
  largestBlock_ = std::max(largestBlock_, Count);
  return true;
}

bool DrawParamBudget(int64_t Count) { return tOpenBudget == nullptr || tOpenBudget->Draw(Count); }

}  // namespace ostravix

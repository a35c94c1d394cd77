#include "core/base/inflate_budget.h"

#include <cstdint>

namespace ostravix {
namespace {

thread_local TInflateBudget* tOpenBudget = nullptr;

}  // namespace

TInflateBudget::TInflateBudget(size_t Limit) : limit_(Limit), outer_(tOpenBudget) { tOpenBudget = this; }

TInflateBudget::~TInflateBudget() { tOpenBudget = outer_; }

bool TInflateBudget::Draw(size_t Bytes) {
  used_ = Bytes > SIZE_MAX - used_ ? SIZE_MAX : used_ + Bytes;
  if (used_ > limit_) exceeded_ = true;
  return !exceeded_;
}

TInflateBudget* OpenInflateBudget() { return tOpenBudget; }

}  // namespace ostravix

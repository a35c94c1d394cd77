// The bounds that a connection reads a received frame under, at their defaults
// (command_frame.h), for the fuzz targets that read what arrives inside a frame: opened
// around the reading as the connection opens them, so that fuzzing runs the budgets' charges
// on what it makes, and the input is judged as the connection judges its frame.
#pragma once

#include <cstdlib>

#include "core/base/inflate_budget.h"
#include "core/protocol/command_frame.h"
#include "core/serialization/param_budget.h"

namespace ostravix::testing_support {

class TFuzzFrameBudget {
public:
  TFuzzFrameBudget()
      : params_(kDefaultMaxCommandFrameParams, kDefaultMaxCommandBlockParams),
        inflate_(kDefaultMaxCommandFrameInflate) {}

  // Over a bound: the connection would refuse the frame.
  bool Exceeded() const { return params_.Exceeded() || inflate_.Exceeded(); }

  // Aborts when the work let through passed what the budgets promise: no parameters past the
  // frame's bounds, and inflating no more than one byte past its bound.
  void AbortIfOverspent() const {
    if (params_.Used() > kDefaultMaxCommandFrameParams || params_.LargestBlock() > kDefaultMaxCommandBlockParams ||
        inflate_.Used() > kDefaultMaxCommandFrameInflate + 1) {
      std::abort();
    }
  }

private:
  TParamBudget params_;
  TInflateBudget inflate_;
};

}  // namespace ostravix::testing_support

// TInflateBudget: a bound on the bytes that the zlib streams inflated for one piece of peer
// input may produce together.
//
// A compressed value costs its reader far more than its bytes on the wire (a 65 KB stream
// inflates to 64 MiB, and a text is then parsed), and a command inflates its values while
// it loads, before anyone has looked at it. So whoever reads peer input opens a budget
// around decoding it and loading its command, as with the parameter budget: DecompressBytes
// (compression.h) charges every chunk it inflates meanwhile to it, never inflates more than
// one byte past what is left, and fails the stream when that byte comes. The budget then
// stays exceeded and every later stream under it fails at once, so the work done is bounded
// by the budget, and the reader can refuse the input whole.
//
// A budget belongs to the thread that opened it, for the life of the object. One opened
// while another is open is nested in it and bounds a part of the same input: what it is
// charged is charged to every budget it is nested in, what it has left is the least any of
// them has, and it is exceeded when any of them is. So a budget opened inside a command's
// load may bound that part more tightly, but never lifts the frame's bound. Inflating with
// no budget open (local files, translation data) is bounded by the per-stream cap only.
#pragma once

#include <cstddef>

namespace ostravix {

class TInflateBudget {
public:
  explicit TInflateBudget(size_t Limit);
  ~TInflateBudget();
  TInflateBudget(const TInflateBudget&) = delete;
  TInflateBudget& operator=(const TInflateBudget&) = delete;

  // Charges Bytes just inflated to it and the budgets it is nested in; false once the
  // charges pass the limit of any of them, after which they stay exceeded.
  bool Draw(size_t Bytes);
  // The least that it or a budget it is nested in has left.
  size_t Left() const;
  // The bytes inflated under it so far, those of the call that passed a limit included:
  // the work done, which is at most one byte over the least limit.
  size_t Used() const { return used_; }
  // It, or a budget it is nested in, has passed its limit.
  bool Exceeded() const;

private:
  size_t limit_;
  size_t used_ = 0;
  bool exceeded_ = false;
  TInflateBudget* outer_;
};

// The budget open on the calling thread; nullptr when none is.
TInflateBudget* OpenInflateBudget();

}  // namespace ostravix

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
// A budget belongs to the thread that opened it, for the life of the object; an inner one
// stands in for the outer until it ends. Inflating with no budget open (local files,
// translation data) is bounded by the per-stream cap only.
#pragma once

#include <cstddef>

namespace ostravix {

class TInflateBudget {
public:
  explicit TInflateBudget(size_t Limit);
  ~TInflateBudget();
  TInflateBudget(const TInflateBudget&) = delete;
  TInflateBudget& operator=(const TInflateBudget&) = delete;

  // Charges Bytes just inflated; false once the charges pass the limit, after which the
  // budget stays exceeded.
  bool Draw(size_t Bytes);
  size_t Left() const { return used_ < limit_ ? limit_ - used_ : 0; }
  // The bytes inflated under it so far, those of the call that passed the limit included:
  // the work done, which is at most one byte over the limit.
  size_t Used() const { return used_; }
  bool Exceeded() const { return exceeded_; }

private:
  size_t limit_;
  size_t used_ = 0;
  bool exceeded_ = false;
  TInflateBudget* outer_;
};

// The budget open on the calling thread; nullptr when none is.
TInflateBudget* OpenInflateBudget();

}  // namespace ostravix

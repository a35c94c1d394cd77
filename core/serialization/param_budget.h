// TParamBudget: a bound on the parameters that the blocks read for one piece of peer input
// may hold, nested blocks included, and on the parameters of any one of them.
//
// A block read from bytes costs heap for every parameter (an object with its name and
// value, some 100 bytes for an entry of 6 bytes on the wire), and a command reads its
// nested blocks from the Bytes of its own block as it loads. So whoever reads peer input
// opens a budget around decoding it and loading its command: every block that the thread
// reads meanwhile draws its announced count from the budget before anything is allocated.
// The total bounds the work; the bound on one block bounds the heap, since a loader holds
// only the blocks on its way down the nesting at once. A block over either does not read
// (Deserialize answers false) and the budget stays exceeded, so the reader can refuse the
// input whole.
//
// A budget belongs to the thread that opened it, for the life of the object. One opened
// while another is open is nested in it and bounds a part of the same input: a block draws
// from it and from every budget it is nested in, reads only when each of them has room for
// it, and it is exceeded when any of them is. So a budget opened inside a command's load
// may bound that part more tightly, but never lifts the frame's bounds. Blocks read with
// no budget open are not bounded.
#pragma once

#include <cstdint>

namespace ostravix {

class TParamBudget {
public:
  TParamBudget(int64_t Limit, int64_t BlockLimit);
  ~TParamBudget();
  TParamBudget(const TParamBudget&) = delete;
  TParamBudget& operator=(const TParamBudget&) = delete;

  // Takes the Count parameters of one block from it and the budgets it is nested in; false,
  // taking nothing and leaving exceeded the budget that refused, when Count is over the
  // block limit or over what is left of any of them.
  bool Draw(int64_t Count);
  int64_t Used() const { return used_; }
  // The largest block drawn for.
  int64_t LargestBlock() const { return largestBlock_; }
  // It, or a budget it is nested in, refused a block.
  bool Exceeded() const;

private:
  int64_t limit_;
  int64_t blockLimit_;
  int64_t used_ = 0;
  int64_t largestBlock_ = 0;
  bool exceeded_ = false;
  TParamBudget* outer_;
};

// Draws Count from the budget open on the calling thread; true when none is open.
bool DrawParamBudget(int64_t Count);

}  // namespace ostravix

/*
 * Drops a refused frame's bytes as they arrive but keeps up to kLeadBytes of its start, so that
 * its name and leading entries can still be read once the whole frame has passed.
 */
#include "core/protocol/refused_frame.h"

#include <algorithm>

#include "core/protocol/command_frame.h"

namespace ostravix {

void TRefusedFrame::Begin(size_t Size, TBuffer& Received) {
  size_ = Size;
  seen_ = 0;
  lead_.clear();
  Take(Received);
}

bool TRefusedFrame::Take(TBuffer& Received) {
  const size_t have = std::min(size_t(Received.GetSize()), Left());
  // Keeps only what still fits under kLeadBytes: with 4000 already kept and 500 taken now, only 96
  // of them are kept, though all 500 count as seen.
  const size_t keep = std::min(have, kLeadBytes - std::min(kLeadBytes, lead_.size()));
  lead_.insert(lead_.end(), Received.Data(), Received.Data() + keep);
  seen_ += have;
  Received.DeleteBuffer(static_cast<int>(have));
  return seen_ == size_;
}

bool TRefusedFrame::Lead(String& Command, TCommParams& Leading) const {
  return ReadCommandFrameLead(lead_.data(), lead_.size(), Command, Leading);
}

void TRefusedFrame::Clear() {
  size_ = seen_ = 0;
  lead_.clear();
  lead_.shrink_to_fit();
}

}  // namespace ostravix

// TRefusedFrame: a frame a connection refuses once its head is in, before its bytes are
// kept (too large for the memory left, or of a command the connection is not served). Its
// bytes are dropped as they arrive, but for the first kLeadBytes, kept so that the refusal
// can be answered: the frame's name and the entries its block begins with (a session's
// name comes first in a frame for it).
//
// Threads: the connection's socket thread.
#pragma once

#include <cstddef>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/threading/buffer.h"

namespace ostravix {

class TRefusedFrame {
public:
  static constexpr size_t kLeadBytes = 4096;

  // Refuses the frame of Size bytes whose first bytes Received holds (nothing past it), and
  // takes them.
  void Begin(size_t Size, TBuffer& Received);
  bool Active() const { return size_ > 0; }
  // Its bytes still to come: reads take no more, so nothing of the next frame is taken.
  size_t Left() const { return size_ - seen_; }
  size_t Size() const { return size_; }
  // Takes the frame's bytes that Received holds; true once the last has passed.
  bool Take(TBuffer& Received);
  // Once it has passed: its name and the entries its block begins with; false when its
  // first bytes did not hold them. Then the next frame may begin.
  bool Lead(String& Command, TCommParams& Leading) const;
  void Clear();

private:
  size_t size_ = 0;
  size_t seen_ = 0;
  TBytes lead_;
};

}  // namespace ostravix

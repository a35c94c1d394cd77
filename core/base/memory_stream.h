// TMemoryStream: a growable stream held in memory (an encoded picture, a file image). Not
// shared between threads.
#pragma once

#include <cstdint>

#include "core/base/memory_reference_stream.h"
#include "core/base/types.h"

namespace ostravix {

class TMemoryStream {
public:
  // Empties the stream and moves to its start.
  void Clear();
  // Grows or cuts the content; new bytes are left as they are (not zeroed). A position past
  // the new end moves to it. A negative size gives 0.
  void SetSize(int64_t NewSize);

  // Copies Count bytes in at the position, growing the stream as needed; returns Count
  // (0 for a Count of 0 or less).
  int Write(const void* Buffer, int Count);
  // Copies up to Count bytes from the position on; returns the bytes copied.
  int Read(void* Buffer, int Count);
  // Moves the position (which may lie past the end, where reads give nothing); returns it.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);

  // The content; nullptr while the stream is empty.
  uint8_t* Memory() { return data_.empty() ? nullptr : data_.data(); }
  const uint8_t* Memory() const { return data_.empty() ? nullptr : data_.data(); }
  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const { return position_; }

private:
  TBytes data_;
  int64_t position_ = 0;
};

}  // namespace ostravix

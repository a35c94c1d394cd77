// Pieces the decoder fuzz targets share: outside libraries a frame may take away for a
// while, and frame bytes that end at a guard page, so a read past a frame faults even from
// a library no sanitizer instruments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/serialization/video_frame.h"
#include "platform/tests/guarded_pages.h"
#include "video/libraries/library_binding.h"
#include "video/tests/frame_bytes.h"

namespace ostravix::test {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// An outside library as the process found it; a frame may take it away for a while, as a
// process that did not find it.
template <class Entries>
class SwitchableLibrary {
public:
  SwitchableLibrary(TLibraryBinding<Entries>& process, const char* fileName)
      : process_(process), parked_(process.Spec()) {
    process_.Load(fileName);
  }
  void SetPresent(bool present) {
    if (process_.Loaded() ? !present : present && parked_.Loaded()) process_.Swap(parked_);
  }

private:
  TLibraryBinding<Entries>& process_;
  TLibraryBinding<Entries> parked_;
};

// Bytes that end at a guard page, refilled frame by frame.
class GuardedFrame {
public:
  explicit GuardedFrame(size_t capacity) : capacity_(capacity), block_(AllocateBeforeGuardPage(capacity)) {}
  ~GuardedFrame() { FreeBeforeGuardPage(block_, capacity_); }
  GuardedFrame(const GuardedFrame&) = delete;
  GuardedFrame& operator=(const GuardedFrame&) = delete;

  // The frame of an interlace block (when `prefix`) then `data`, placed to end where the
  // block ends. The capacity must hold both.
  TVideoFrame Fill(bool prefix, const uint8_t* data, size_t size, uint16_t frameType) {
    const size_t prefixSize = prefix ? kInterlaceBlock.size() : 0;
    uint8_t* start = block_ + capacity_ - prefixSize - size;
    if (prefixSize > 0) std::memcpy(start, kInterlaceBlock.data(), prefixSize);
    if (size > 0) std::memcpy(start + prefixSize, data, size);
    TVideoFrame frame;
    frame.Data = start;
    frame.Len = int32_t(prefixSize + size);
    frame.FrameType = frameType;
    return frame;
  }
  bool Ok() const { return block_ != nullptr; }

private:
  size_t capacity_;
  uint8_t* block_;
};

// The capacity a GuardedFrame needs for frames of up to `size` bytes.
inline size_t GuardedFrameCapacity(size_t size) { return size + kInterlaceBlock.size() + 1; }

// The road targets' input: records of a 3-byte head, control (1) and length (2,
// little-endian), then that many bytes, the length cut to what is left. Calls
// Body(control, bytes, length) for at most MaxRecords records from Offset on.
template <typename Body>
void ForEachFrameRecord(const uint8_t* data, size_t size, size_t offset, int maxRecords, Body&& body) {
  for (int n = 0; n < maxRecords && offset + 3 <= size; ++n) {
    const uint8_t control = data[offset];
    const size_t length =
        std::min<size_t>(size_t(data[offset + 1]) | size_t(data[offset + 2]) << 8, size - offset - 3);
    offset += 3;
    body(control, data + offset, length);
    offset += length;
  }
}

}  // namespace ostravix::test

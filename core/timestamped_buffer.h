// TTimestampedBuffer: a TBuffer that keeps a time stamp per byte position, so bytes cut
// from the front keep the time stamp of the data they came with (the bitstream parsers
// need the time of the frame a NAL unit started in).
#pragma once

#include <vector>

#include "core/buffer.h"
#include "core/exceptions.h"

namespace ostravix {

class EPutBitsNotSupported : public Exception {
public:
  EPutBitsNotSupported() : Exception("PutBits is not supported in TTimestampedBuffer") {}
};

struct TBufferTimestampData {
  int Position = 0;
  TDateTime Timestamp;  // 0: none
};

// Entries sorted by Position; from an entry's position up to the next entry, the bytes
// carry its time stamp. An entry added at a position already present goes after it.
class TBufferTimestampDataList {
public:
  void Add(int Position, TDateTime Timestamp);
  // Adds Amount to every entry at or after Origin.
  void MovePosition(int Origin, int Amount);
  // Removes the entries with Origin <= position < Origin + Amount.
  void DeleteTimestamps(int Origin, int Amount);
  // The time stamp of the last entry at or before Origin; 0 when there is none.
  TDateTime GetTimestamp(int Origin) const;
  void Clear() { items_.clear(); }

  int Count() const { return static_cast<int>(items_.size()); }
  const TBufferTimestampData& operator[](int index) const { return items_[index]; }

private:
  std::vector<TBufferTimestampData> items_;
};

class TTimestampedBuffer : public TBuffer {
public:
  using TBuffer::AddBuffer;
  using TBuffer::AppendBuffer;

  // Records (old size, Timestamp) and appends.
  void AppendBuffer(const void* Data, int Len, TDateTime Timestamp);
  // Inserts at Pos; the bytes after the insertion keep the time stamp they had.
  void AddBuffer(const void* Data, int Pos, int Len, TDateTime Timestamp);
  void DeleteBuffer(int Len) override;
  void ClearBuffer(bool ReleaseMemory) override;
  // Raises EPutBitsNotSupported.
  void PutBits(uint32_t Value, int BitCount) override;

  // 0 for a negative position.
  TDateTime GetTimestamp(int Pos);
  const TBufferTimestampDataList& Timestamps() const { return timestamps_; }

private:
  TBufferTimestampDataList timestamps_;
};

}  // namespace ostravix

// TTimestampedBuffer: a TBuffer that keeps a time stamp per byte position, so bytes cut
// from the front keep the time stamp of the data they came with (the bitstream parsers
// need the time of the frame a NAL unit started in).
#pragma once

#include "core/threading/buffer.h"
#include "core/base/data_list.h"
#include "core/base/exceptions.h"

namespace ostravix {

class EPutBitsNotSupported : public Exception {
public:
  EPutBitsNotSupported() : Exception("PutBits is not supported in TTimestampedBuffer") {}
};

struct TBufferTimestampData {
  int Position = 0;
  TDateTime Timestamp;  // 0: none
};

// Entries in Position order; from an entry's position up to the next entry, the bytes
// carry its time stamp. Add keeps the order itself, placing an entry after those at the
// same position, so the latest one recorded there is the one in force.
class TBufferTimestampDataList : public TSimpleDataList<TBufferTimestampData> {
public:
  using TSimpleDataList::Add;
  int Add(TBufferTimestampData Value) override;
  void Add(int Position, TDateTime Timestamp) { Add(TBufferTimestampData{Position, Timestamp}); }
  // Adds Amount to every entry at or after Origin.
  void MovePosition(int Origin, int Amount);
  // Removes the entries with Origin <= position < Origin + Amount.
  void DeleteTimestamps(int Origin, int Amount);
  // The time stamp of the last entry at or before Origin; 0 when there is none.
  TDateTime GetTimestamp(int Origin) const;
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

/*
 * Keeps the timestamp list in step with the bytes of TBuffer. Each edit takes BufferLock, changes
 * the bytes and shifts, deletes or adds entries so positions still mark the same bytes. The list's
 * GetTimestamp gives the stamp in force at a position.
 */
#include "core/threading/timestamped_buffer.h"

#include <algorithm>

namespace ostravix {
namespace {

bool IsSet(TDateTime t) { return t.Value > 0; }

}  // namespace

int TBufferTimestampDataList::Add(TBufferTimestampData Value) {
  // upper_bound puts the new entry after equal positions: with entries at 0, 10 and 10, adding at
  // 10 gives index 3.
  const auto at = std::upper_bound(begin(), end(), Value.Position,
                                   [](int pos, const TBufferTimestampData& e) { return pos < e.Position; });
  const int index = static_cast<int>(at - begin());
  Insert(index, Value);
  return index;
}

void TBufferTimestampDataList::MovePosition(int Origin, int Amount) {
  for (auto& e : *this) {
    if (e.Position >= Origin) e.Position += Amount;
  }
}

void TBufferTimestampDataList::DeleteTimestamps(int Origin, int Amount) {
  // Walks backwards so Delete does not shift entries not yet visited; the 64-bit sum cannot
  // overflow.
  for (int i = Count() - 1; i >= 0; --i) {
    const int position = Items(i).Position;
    if (position >= Origin && int64_t{position} < int64_t{Origin} + Amount) Delete(i);
  }
}

TDateTime TBufferTimestampDataList::GetTimestamp(int Origin) const {
  TDateTime result;
  for (const auto& e : *this) {
    // Entries are sorted, so the walk stops at the first one past Origin.
    if (e.Position > Origin) break;
    result = e.Timestamp;
  }
  return result;
}

void TTimestampedBuffer::AppendBuffer(const void* Data, int Len, TDateTime Timestamp) {
  if (Len <= 0) return;
  std::lock_guard lock(BufferLock());
  const int old = GetSize();
  TBuffer::AppendBuffer(Data, Len);
  timestamps_.Add(old, Timestamp);
}

void TTimestampedBuffer::AddBuffer(const void* Data, int Pos, int Len, TDateTime Timestamp) {
  if (Len <= 0) return;
  std::lock_guard lock(BufferLock());
  Pos = std::clamp(Pos, 0, GetSize());
  const TDateTime before = timestamps_.GetTimestamp(Pos);
  InsertBytes(Data, Pos, Len);  // first: it may fail, and the list must not change then
  timestamps_.MovePosition(Pos, Len);
  timestamps_.Add(Pos, Timestamp);
  // With (0,T1), inserting 5 bytes at 10 stamped T2 adds (10,T2) and then (15,T1), so bytes from
  // 15 keep T1.
  if (IsSet(before) && timestamps_.GetTimestamp(Pos + Len) != before) {
    timestamps_.Add(Pos + Len, before);
  }
}

void TTimestampedBuffer::DeleteBuffer(int Len) {
  std::lock_guard lock(BufferLock());
  Len = std::clamp(Len, 0, GetSize());
  const TDateTime first = timestamps_.GetTimestamp(Len);
  timestamps_.DeleteTimestamps(0, Len);
  timestamps_.MovePosition(Len, -Len);
  // GetSize still counts the bytes being cut. With (0,T1),(8,T2), cutting 10 removes both entries
  // and re-adds (0,T2) for what remains.
  if (!IsSet(timestamps_.GetTimestamp(0)) && IsSet(first) && GetSize() - Len > 0) {
    timestamps_.Add(0, first);
  }
  RemoveFront(Len);
}

void TTimestampedBuffer::ClearBuffer(bool ReleaseMemory) {
  std::lock_guard lock(BufferLock());
  timestamps_.Clear();
  TBuffer::ClearBuffer(ReleaseMemory);
}

void TTimestampedBuffer::PutBits(uint32_t, int) { throw EPutBitsNotSupported(); }

TDateTime TTimestampedBuffer::GetTimestamp(int Pos) {
  if (Pos < 0) return TDateTime();
  std::lock_guard lock(BufferLock());
  return timestamps_.GetTimestamp(Pos);
}

}  // namespace ostravix

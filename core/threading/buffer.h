// TBuffer: the growable byte buffer of receive queues, frame copies and encoded pictures.
//
// The logical size (bytes in use) is kept apart from the capacity. Growth is exact: the
// capacity becomes exactly the size needed. A buffer gives its surplus back at its first
// fitting resize more than 60 s after the capacity last changed.
//
// Bytes cut from the front are not moved at once: the content starts at an offset that is
// compacted only when the tail runs out of room, so a receive queue that cuts frame after
// frame moves its rest at most once per append. Data() always points at the first byte
// in use; it may move whenever the content changes.
//
// The appending, inserting, deleting, rewriting and clearing operations take the buffer's
// own (recursive) lock; SetSize, IncreasePhysicalBufferMemory, PutBits, GetBytes and reads
// through Data() do not: a caller that shares a buffer holds Lock() around them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/base/types.h"

namespace ostravix {

class TBuffer {
public:
  TBuffer();
  virtual ~TBuffer() = default;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // The content, from index 0 to GetSize() - 1; nullptr while the capacity is 0.
  uint8_t* Data() { return storage_ ? storage_.get() + start_ : nullptr; }
  const uint8_t* Data() const { return storage_ ? storage_.get() + start_ : nullptr; }

  int GetSize() const { return size_; }
  int GetPhysicalSize() const { return capacity_; }
  // Bits already used in the last byte by PutBits (0: the last byte is complete).
  int GetBitPosition() const { return bitPosition_; }
  TBytes GetBytes() const;

  // A negative size gives 0; grows the capacity to exactly NewSize when needed. New bytes
  // are left as they are. Never shrinks.
  void SetSize(int NewSize);
  // Grows the capacity by Amount (> 0), keeping the content.
  void IncreasePhysicalBufferMemory(int Amount);

  virtual void AddBuffer(const void* Data, int Pos, int Len);
  virtual void AppendBuffer(const void* Data, int Len);
  virtual void AppendBuffer(const TBytes& Data);
  // Appends Buffer's content without taking Buffer's lock.
  virtual void AppendFromBuffer(const TBuffer& Buffer);
  virtual void ClearBuffer(bool ReleaseMemory);
  virtual void DeleteBuffer(int Len);
  virtual void RewriteBuffer(const void* Data, int Len);
  virtual void RewriteFromBuffer(const TBuffer& Buffer);
  // Appends the low BitCount bits of Value, most significant first. A BitCount outside
  // 1 to 32 appends nothing.
  virtual void PutBits(uint32_t Value, int BitCount);

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

protected:
  std::recursive_mutex& BufferLock() { return lock_; }
  // Inserts Len bytes at Pos (clamped to 0 ... size), without the lock.
  void InsertBytes(const void* Data, int Pos, int Len);
  void RemoveFront(int Len);

private:
  // The resize step of the appending, inserting and rewriting operations: sets the size,
  // grows exactly, or shrinks when a minute has passed since the capacity last changed.
  void Resize(int NewSize);
  // Makes room for NewSize bytes from the start of the content (no shrinking).
  void EnsureRoom(int NewSize);
  void Reallocate(int NewCapacity);
  void Compact();
  // Data itself, or a copy of it in detour when it lies in our own storage, which the
  // operation may move.
  const uint8_t* StableSource(const void* Data, int Len, TBytes& detour) const;

  std::unique_ptr<uint8_t[]> storage_;
  int capacity_ = 0;
  int start_ = 0;
  int size_ = 0;
  int bitPosition_ = 0;
  uint32_t resizeTick_;
  std::recursive_mutex lock_;
};

}  // namespace ostravix

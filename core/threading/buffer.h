// TBuffer: the growable byte buffer of receive queues, frame copies and encoded pictures.
//
// The logical size (bytes in use) is kept apart from the capacity. The capacity callers see
// grows exactly: it becomes exactly the size needed. The storage behind it grows
// geometrically, so a buffer filled piece by piece copies each byte a bounded number of
// times; the explicit reservations (IncreasePhysicalBufferMemory, Reserve) take no more
// than they ask for.
// A buffer gives its surplus back at its first fitting resize more than 60 s after the
// capacity last changed.
//
// Bytes cut from the front are not moved at once: the content starts at an offset, so a
// receive queue that cuts frame after frame does not move its rest on every cut. Whatever
// the cuts, Data() has room for GetPhysicalSize() bytes: a cut that would leave less moves
// the rest to the start when the bytes cut outnumber it, or else into storage with room to
// spare. Data() always points at the first byte in use; it may move whenever the content
// or the capacity changes.
//
// The appending, inserting, deleting, rewriting, clearing and reserving operations take the
// buffer's own (recursive) lock; SetSize, IncreasePhysicalBufferMemory, PutBits, GetBytes
// and reads through Data() do not: a caller that shares a buffer holds Lock() around them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/base/types.h"

namespace ostravix {

// What a frame's buffer keeps between frames: an ordinary frame (a camera's JPEG, up to 4K)
// reuses the buffer of the last one, and one larger gives its buffer back once done.
inline constexpr int kMaxKeptFrameBuffer = 4 << 20;

class TBuffer {
public:
  TBuffer();
  virtual ~TBuffer() = default;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // The content, from index 0 to GetSize() - 1, and room up to GetPhysicalSize() - 1;
  // nullptr while the capacity is 0.
  uint8_t* Data() { return storage_ ? storage_.get() + start_ : nullptr; }
  const uint8_t* Data() const { return storage_ ? storage_.get() + start_ : nullptr; }

  int GetSize() const { return size_; }
  int GetPhysicalSize() const { return capacity_; }
  // Bits already used in the last byte by PutBits (0: the last byte is complete).
  int GetBitPosition() const { return bitPosition_; }
  TBytes GetBytes() const;

  // A negative size gives 0; grows the capacity to exactly NewSize when needed. New bytes
  // are left as they are. Never shrinks. A size of 0 also starts PutBits on a fresh byte.
  void SetSize(int NewSize);
  // Grows the capacity by Amount (> 0), keeping the content.
  void IncreasePhysicalBufferMemory(int Amount);
  // Grows the capacity to NewCapacity when it is below, in one allocation, keeping the
  // content; as growth by a resize does, it restarts the minute before a shrink. For a
  // caller that knows how much is coming (a frame whose header announced its length).
  void Reserve(int NewCapacity);
  // Gives the storage back when it holds more than MaxStorage bytes and the content fits
  // in MaxStorage: the content moves to storage of its own size (none when empty). For a
  // buffer that one large frame grew and that ordinary frames reuse. Answers whether it
  // gave storage back.
  bool ShrinkAbove(int MaxStorage);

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

  // Lets Read(Destination, MaxLen) fill up to MaxLen bytes straight behind the content, as
  // a socket read does, and keeps the bytes it answers (nothing when it answers 0 or less);
  // answers what Read answered. Saves the copy through a block of the caller's. No lock.
  template <class Reader>
  int AppendRead(int MaxLen, Reader&& Read) {
    const int old = size_;
    SetSize(old + MaxLen);
    const int n = Read(Data() + old, MaxLen);
    SetSize(old + (n > 0 ? (n < MaxLen ? n : MaxLen) : 0));
    return n;
  }

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

protected:
  std::recursive_mutex& BufferLock() { return lock_; }
  // Inserts Len bytes at Pos (clamped to 0 ... size), without the lock.
  void InsertBytes(const void* Data, int Pos, int Len);
  void RemoveFront(int Len);

private:
  // The resize step of the appending, inserting and rewriting operations: sets the size,
  // grows, or shrinks when a minute has passed since the capacity last changed.
  void Resize(int NewSize);
  // Raises the capacity to NewCapacity; the storage becomes at least Storage bytes when it
  // has to be replaced.
  void GrowCapacity(int NewCapacity, int Storage);
  // Room from Data() for the capacity again after a cut.
  void RestoreRoom();
  // New storage of exactly Storage bytes, the content (cut to fit) at its start.
  void Reallocate(int Storage);
  void Compact();
  // Data itself, or a copy of it in detour when it lies in our own storage, which the
  // operation may move.
  const uint8_t* StableSource(const void* Data, int Len, TBytes& detour) const;

  std::unique_ptr<uint8_t[]> storage_;
  int storageSize_ = 0;  // always >= start_ + capacity_
  int capacity_ = 0;
  int start_ = 0;
  int size_ = 0;
  int bitPosition_ = 0;
  uint32_t resizeTick_;
  std::recursive_mutex lock_;
};

}  // namespace ostravix

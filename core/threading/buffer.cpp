/*
 * Implements TBuffer. Each locked operation copies its source aside when it lies in the buffer's
 * own storage, resizes, then copies. Growth passes a doubled capacity as the storage hint, so
 * storage grows geometrically while capacity_ stays exact. Cuts from the front only advance
 * start_, and RestoreRoom keeps start_ + capacity_ within storageSize_. A resize that needs no
 * growth, more than 60 s after the last growth or shrink, gives the surplus back.
 */
#include "core/threading/buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>

#include "core/base/ticks.h"

namespace ostravix {
namespace {

// A buffer that has not grown for this long gives its surplus back at its next resize.
constexpr uint32_t kShrinkAfterMs = 60000;

// A sum past INT_MAX cannot be a size, so it fails as an allocation would, before anything
// changes.
int CheckedSum(int a, int b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  if (sum > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(sum);
}

// Caps a storage hint rather than throwing: for a capacity of 1.5e9, doubling gives INT_MAX.
int SaturatedSum(int a, int b) { return static_cast<int>(std::min<int64_t>(int64_t{a} + b, INT_MAX)); }

}  // namespace

TBuffer::TBuffer() : resizeTick_(GetTicks()) {}

TBytes TBuffer::GetBytes() const {
  if (size_ == 0) return {};
  return TBytes(Data(), Data() + size_);
}

// A Storage of 0 frees the storage. Only min(size_, Storage) bytes survive, and start_ returns to
// 0 because the content now sits at the front. The callers set capacity_.
void TBuffer::Reallocate(int Storage) {
  std::unique_ptr<uint8_t[]> fresh;
  if (Storage > 0) {
    fresh.reset(new uint8_t[Storage]);
    const int keep = std::min(size_, Storage);
    if (keep > 0) std::memcpy(fresh.get(), Data(), keep);
  }
  storage_ = std::move(fresh);
  storageSize_ = Storage;
  start_ = 0;
}

void TBuffer::Compact() {
  if (start_ == 0) return;
  if (size_ > 0) std::memmove(storage_.get(), storage_.get() + start_, size_);
  start_ = 0;
}

void TBuffer::GrowCapacity(int NewCapacity, int Storage) {
  if (NewCapacity <= capacity_) return;
  // Example: with storageSize_ 100, start_ 60, size_ 30 and NewCapacity 80, 60 + 80 exceeds 100.
  // As 80 fits in 100 and 60 >= 30, the 30 bytes are compacted. With start_ 20 and size_ 70, the
  // buffer is reallocated instead.
  if (start_ + int64_t{NewCapacity} > storageSize_) {
    // The bytes cut since the last move pay for moving the rest; otherwise the move
    // brings room to spare with it.
    if (NewCapacity <= storageSize_ && start_ >= size_) {
      Compact();
    } else {
      // Storage is the caller's hint, usually double the old capacity, so repeated appends
      // reallocate only logarithmically often.
      Reallocate(std::max(NewCapacity, Storage));
    }
  }
  capacity_ = NewCapacity;
}

void TBuffer::RestoreRoom() {
  // An empty buffer can restart at the front for free.
  if (size_ == 0) start_ = 0;
  if (start_ + int64_t{capacity_} <= storageSize_) return;
  // Example: capacity_ 100, size_ 60, start_ 50 gives a reallocation to 160 bytes with start_ 0.
  // That leaves 60 bytes of cuts before the next move.
  if (start_ < size_) {
    // Room for as many cuts again as there are bytes, so the next move is paid by them.
    try {
      Reallocate(SaturatedSum(capacity_, size_));
      return;
    } catch (const std::bad_alloc&) {
      // Moving in place needs no memory.
    }
  }
  // Also reached when reallocating threw bad_alloc.
  Compact();
}

void TBuffer::Resize(int NewSize) {
  NewSize = std::max(NewSize, 0);
  if (NewSize > capacity_) {
    // resizeTick_ is only reset on growth or shrink, so steady reuse within the capacity lets the
    // minute run out.
    GrowCapacity(NewSize, SaturatedSum(capacity_, capacity_));
    resizeTick_ = GetTicks();
  } else if (TicksSince(resizeTick_) > kShrinkAfterMs) {
    // With storage already of NewSize bytes, compacting alone puts the content at the front with
    // exactly the room needed.
    if (NewSize != storageSize_) {
      Reallocate(NewSize);
    } else {
      Compact();
    }
    capacity_ = NewSize;
    resizeTick_ = GetTicks();
  }
  size_ = NewSize;
}

void TBuffer::SetSize(int NewSize) {
  NewSize = std::max(NewSize, 0);
  // Unlike Resize, it never shrinks and leaves resizeTick_ alone.
  GrowCapacity(NewSize, SaturatedSum(capacity_, capacity_));
  size_ = NewSize;
  if (size_ == 0) {
    // No byte is left to complete: the next PutBits starts a new one.
    start_ = 0;
    bitPosition_ = 0;
  }
}

void TBuffer::IncreasePhysicalBufferMemory(int Amount) {
  if (Amount <= 0) return;
  const int capacity = CheckedSum(capacity_, Amount);
  GrowCapacity(capacity, capacity);
}

void TBuffer::Reserve(int NewCapacity) {
  std::lock_guard lock(lock_);
  if (NewCapacity <= capacity_) return;
  // Storage equals NewCapacity, so no doubled surplus is allocated.
  GrowCapacity(NewCapacity, NewCapacity);
  resizeTick_ = GetTicks();
}

bool TBuffer::ShrinkAbove(int MaxStorage) {
  std::lock_guard lock(lock_);
  // ShrinkAbove refuses when the storage is already small enough or the content would not fit.
  // Reallocate(0) for an empty buffer frees the storage.
  if (storageSize_ <= MaxStorage || size_ > MaxStorage) return false;
  Reallocate(size_);
  capacity_ = size_;
  resizeTick_ = GetTicks();
  return true;
}

const uint8_t* TBuffer::StableSource(const void* Data, int Len, TBytes& detour) const {
  const auto* p = static_cast<const uint8_t*>(Data);
  const uint8_t* begin = storage_.get();
  // std::less orders any two pointers, where the built-in < is unspecified across unrelated
  // objects.
  const std::less<const uint8_t*> before;
  if (!begin || before(p, begin) || !before(p, begin + storageSize_)) return p;
  detour.assign(p, p + Len);
  return detour.data();
}

void TBuffer::AppendBuffer(const void* Data, int Len) {
  if (Len <= 0) return;
  std::lock_guard lock(lock_);
  TBytes detour;
  const uint8_t* src = StableSource(Data, Len, detour);
  const int old = size_;
  // Resize may reallocate and move Data(), which is why src comes from StableSource and old is
  // taken first.
  Resize(CheckedSum(old, Len));
  std::memcpy(this->Data() + old, src, Len);
  // Whole bytes were appended, so the last byte is complete.
  bitPosition_ = 0;
}

void TBuffer::AppendBuffer(const TBytes& Data) {
  if (Data.empty()) return;
  if (Data.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  AppendBuffer(Data.data(), static_cast<int>(Data.size()));
}

// When Buffer is this buffer, StableSource copies the content before it moves.
void TBuffer::AppendFromBuffer(const TBuffer& Buffer) { AppendBuffer(Buffer.Data(), Buffer.size_); }

void TBuffer::InsertBytes(const void* Data, int Pos, int Len) {
  TBytes detour;
  const uint8_t* src = StableSource(Data, Len, detour);
  const int old = size_;
  Pos = std::clamp(Pos, 0, old);
  Resize(CheckedSum(old, Len));
  uint8_t* d = this->Data();
  // Shifts the old - Pos tail bytes up by Len. memmove, because the ranges overlap.
  std::memmove(d + Pos + Len, d + Pos, old - Pos);
  std::memcpy(d + Pos, src, Len);
  bitPosition_ = 0;
}

void TBuffer::AddBuffer(const void* Data, int Pos, int Len) {
  if (Len <= 0) return;
  std::lock_guard lock(lock_);
  InsertBytes(Data, Pos, Len);
}

void TBuffer::RemoveFront(int Len) {
  Len = std::clamp(Len, 0, size_);
  // The cut bytes are left in place; RestoreRoom restores the room invariant.
  start_ += Len;
  size_ -= Len;
  bitPosition_ = 0;
  RestoreRoom();
}

void TBuffer::DeleteBuffer(int Len) {
  std::lock_guard lock(lock_);
  RemoveFront(Len);
}

void TBuffer::RewriteBuffer(const void* Data, int Len) {
  if (Len <= 0) return;
  std::lock_guard lock(lock_);
  TBytes detour;
  const uint8_t* src = StableSource(Data, Len, detour);
  // With size_ 0, a reallocation inside Resize copies nothing.
  size_ = 0;  // the old content is replaced, so no resize needs to keep it
  start_ = 0;
  Resize(Len);
  std::memcpy(this->Data(), src, Len);
  bitPosition_ = 0;
}

void TBuffer::RewriteFromBuffer(const TBuffer& Buffer) { RewriteBuffer(Buffer.Data(), Buffer.size_); }

void TBuffer::ClearBuffer(bool ReleaseMemory) {
  std::lock_guard lock(lock_);
  size_ = 0;
  start_ = 0;
  // Without ReleaseMemory, storage and capacity stay for reuse.
  if (ReleaseMemory) {
    storage_.reset();
    storageSize_ = 0;
    capacity_ = 0;
  }
  bitPosition_ = 0;
}

void TBuffer::PutBits(uint32_t Value, int BitCount) {
  if (BitCount < 1 || BitCount > 32) return;
  const int used = bitPosition_;
  const int totalBits = used + BitCount;
  const int first = used > 0 ? size_ - 1 : size_;
  // Example: bitPosition_ 3 and BitCount 7 give totalBits 10 over 2 bytes. The first byte is the
  // incomplete last one, so only 1 new byte is needed.
  const int newBytes = (totalBits + 7) / 8 - (used > 0 ? 1 : 0);
  Resize(CheckedSum(size_, newBytes));
  uint8_t* d = Data();

  // The incomplete byte's used bits, then the value, left-aligned in 64 bits.
  const uint64_t aligned = uint64_t{Value << (32 - BitCount)} << 32;
  // Value << (32 - BitCount) drops bits above BitCount. Shifting right by used leaves the top used
  // bits free for the old ones.
  uint64_t bits = aligned >> used;
  // Masks the incomplete byte to its used top bits; 0xFF << 5 keeps 3 of them.
  if (used > 0) bits |= uint64_t{static_cast<uint8_t>(d[first] & (0xFF << (8 - used)))} << 56;
  // Rewrites the incomplete byte and writes the new ones, most significant first. In the example
  // 10 bits end with bitPosition_ 2.
  for (int i = 0; i < (totalBits + 7) / 8; ++i) d[first + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  bitPosition_ = totalBits % 8;
}

}  // namespace ostravix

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

int CheckedSum(int a, int b) {
  const int64_t sum = int64_t{a} + int64_t{b};
  if (sum > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(sum);
}

}  // namespace

TBuffer::TBuffer() : resizeTick_(GetTicks()) {}

TBytes TBuffer::GetBytes() const {
  if (size_ == 0) return {};
  return TBytes(Data(), Data() + size_);
}

void TBuffer::Reallocate(int NewCapacity) {
  std::unique_ptr<uint8_t[]> fresh;
  if (NewCapacity > 0) {
    fresh.reset(new uint8_t[NewCapacity]);
    const int keep = std::min(size_, NewCapacity);
    if (keep > 0) std::memcpy(fresh.get(), Data(), keep);
  }
  storage_ = std::move(fresh);
  capacity_ = NewCapacity;
  start_ = 0;
}

void TBuffer::Compact() {
  if (start_ == 0) return;
  if (size_ > 0) std::memmove(storage_.get(), storage_.get() + start_, size_);
  start_ = 0;
}

void TBuffer::EnsureRoom(int NewSize) {
  if (NewSize > capacity_) {
    Reallocate(NewSize);
  } else if (start_ + NewSize > capacity_) {
    Compact();
  }
}

void TBuffer::Resize(int NewSize) {
  NewSize = std::max(NewSize, 0);
  if (NewSize > capacity_) {
    Reallocate(NewSize);
    resizeTick_ = GetTicks();
  } else if (TicksSince(resizeTick_) > kShrinkAfterMs) {
    if (NewSize != capacity_) Reallocate(NewSize);
    Compact();
    resizeTick_ = GetTicks();
  } else {
    EnsureRoom(NewSize);
  }
  size_ = NewSize;
}

void TBuffer::SetSize(int NewSize) {
  NewSize = std::max(NewSize, 0);
  EnsureRoom(NewSize);
  size_ = NewSize;
}

void TBuffer::IncreasePhysicalBufferMemory(int Amount) {
  if (Amount <= 0) return;
  Reallocate(CheckedSum(capacity_, Amount));
}

const uint8_t* TBuffer::StableSource(const void* Data, int Len, TBytes& detour) const {
  const auto* p = static_cast<const uint8_t*>(Data);
  const uint8_t* begin = storage_.get();
  const std::less<const uint8_t*> before;
  if (!begin || before(p, begin) || !before(p, begin + capacity_)) return p;
  detour.assign(p, p + Len);
  return detour.data();
}

void TBuffer::AppendBuffer(const void* Data, int Len) {
  if (Len <= 0) return;
  std::lock_guard lock(lock_);
  TBytes detour;
  const uint8_t* src = StableSource(Data, Len, detour);
  const int old = size_;
  Resize(CheckedSum(old, Len));
  std::memcpy(this->Data() + old, src, Len);
  bitPosition_ = 0;
}

void TBuffer::AppendBuffer(const TBytes& Data) {
  if (Data.empty()) return;
  if (Data.size() > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  AppendBuffer(Data.data(), static_cast<int>(Data.size()));
}

void TBuffer::AppendFromBuffer(const TBuffer& Buffer) { AppendBuffer(Buffer.Data(), Buffer.size_); }

void TBuffer::InsertBytes(const void* Data, int Pos, int Len) {
  TBytes detour;
  const uint8_t* src = StableSource(Data, Len, detour);
  const int old = size_;
  Pos = std::clamp(Pos, 0, old);
  Resize(CheckedSum(old, Len));
  uint8_t* d = this->Data();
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
  start_ += Len;
  size_ -= Len;
  if (size_ == 0) start_ = 0;
  bitPosition_ = 0;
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
  if (ReleaseMemory) {
    storage_.reset();
    capacity_ = 0;
  }
  bitPosition_ = 0;
}

void TBuffer::PutBits(uint32_t Value, int BitCount) {
  if (BitCount < 1 || BitCount > 32) return;
  const int used = bitPosition_;
  const int totalBits = used + BitCount;
  const int first = used > 0 ? size_ - 1 : size_;
  const int newBytes = (totalBits + 7) / 8 - (used > 0 ? 1 : 0);
  Resize(CheckedSum(size_, newBytes));
  uint8_t* d = Data();

  // The incomplete byte's used bits, then the value, left-aligned in 64 bits.
  const uint64_t aligned = uint64_t{Value << (32 - BitCount)} << 32;
  uint64_t bits = aligned >> used;
  if (used > 0) bits |= uint64_t{static_cast<uint8_t>(d[first] & (0xFF << (8 - used)))} << 56;
  for (int i = 0; i < (totalBits + 7) / 8; ++i) d[first + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  bitPosition_ = totalBits % 8;
}

}  // namespace ostravix

#include "platform/fast_dib.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ostravix {
namespace {

std::atomic<int> maxDimension{TFastDIB::kDefaultMaxDimension};

// Pixel memory starts 16 bytes past a cache-line boundary, as a large malloc block does,
// never on a 32-byte one: libjpeg-turbo's SIMD colour conversion writes a 32-byte-aligned
// row with non-temporal stores, which send a decoded frame past the caches just before
// the resize reads it back (4 to 9% more time for a decode and resize).
constexpr size_t kAlignment = 64;
constexpr size_t kPixelOffset = 16;

uint8_t* AllocateFromHeap(size_t size) {
  const size_t blockSize = (kPixelOffset + size + kAlignment - 1) / kAlignment * kAlignment;
  auto* block = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, blockSize));
  return block ? block + kPixelOffset : nullptr;
}

void FreeToHeap(uint8_t* pixels, size_t) { std::free(pixels - kPixelOffset); }

constexpr TPixelAllocator kHeap{AllocateFromHeap, FreeToHeap};
std::atomic<const TPixelAllocator*> pixelAllocator{&kHeap};

// ITU-R BT.601 luma in 8-bit fixed point: the grey a 24-bit pixel becomes in an 8-bit
// bitmap.
inline uint8_t Luma(const uint8_t* bgr) {
  return static_cast<uint8_t>((29 * bgr[0] + 150 * bgr[1] + 77 * bgr[2] + 128) >> 8);
}

// Clips a block copy of width x height from (sx, sy) of a source of sw x sh to (dx, dy) of
// a destination of dw x dh. 64-bit arithmetic: the coordinates may come from anywhere.
struct Block {
  int64_t dx, dy, w, h, sx, sy;

  bool Clip(int64_t sw, int64_t sh, int64_t dw, int64_t dh) {
    ClipStart(sx, dx, w);
    ClipStart(sy, dy, h);
    ClipStart(dx, sx, w);
    ClipStart(dy, sy, h);
    w = std::min({w, sw - sx, dw - dx});
    h = std::min({h, sh - sy, dh - dy});
    return w > 0 && h > 0;
  }

  // Moves a negative start `a` (and its partner `b`) to 0, shortening the extent.
  static void ClipStart(int64_t& a, int64_t& b, int64_t& extent) {
    if (a < 0) {
      b -= a;
      extent += a;
      a = 0;
    }
  }
};

}  // namespace

void CopyDIBPixels(const uint8_t* src, int srcBitCount, const TFPalette& palette, uint8_t* dst, int dstBitCount,
                   int count) {
  if (srcBitCount == dstBitCount) {
    std::memmove(dst, src, static_cast<size_t>(count) * static_cast<size_t>(srcBitCount / 8));
  } else if (srcBitCount == 8) {
    for (int i = 0; i < count; ++i, dst += 3) {
      const TFColorA& c = palette[src[i]];
      dst[0] = c.b;
      dst[1] = c.g;
      dst[2] = c.r;
    }
  } else {
    for (int i = 0; i < count; ++i, src += 3) dst[i] = Luma(src);
  }
}

void TFastDIB::SetMaxDimension(int value) { maxDimension.store(value, std::memory_order_relaxed); }

int TFastDIB::MaxDimension() { return maxDimension.load(std::memory_order_relaxed); }

void TFastDIB::SetPixelAllocator(const TPixelAllocator* allocator) {
  pixelAllocator.store(allocator ? allocator : &kHeap, std::memory_order_relaxed);
}

TFPalette TFastDIB::GreyPalette() {
  TFPalette palette;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette[static_cast<size_t>(i)] = {v, v, v, 0};
  }
  return palette;
}

TFastDIB::TFastDIB(int width, int height, int bitCount) {
  if (!SetSize(width, height, bitCount)) throw std::length_error("Invalid bitmap size");
}

TFastDIB::TFastDIB(TFastDIB&& other) noexcept { *this = std::move(other); }

TFastDIB& TFastDIB::operator=(TFastDIB&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    bitCount_ = other.bitCount_;
    rowLength_ = other.rowLength_;
    capacity_ = other.capacity_;
    memory_ = std::move(other.memory_);
    bits_ = other.bits_;
    scanlines_ = std::move(other.scanlines_);
    colors_ = other.colors_;
    other.Reset();
  }
  return *this;
}

TFastDIB::~TFastDIB() = default;

void TFastDIB::Reset() noexcept {
  width_ = height_ = rowLength_ = 0;
  capacity_ = 0;
  memory_.reset();
  bits_ = nullptr;
  scanlines_.clear();
}

bool TFastDIB::SetSize(int width, int height, int bitCount) {
  if (width == width_ && height == height_ && bitCount == bitCount_) return true;
  const int limit = MaxDimension();
  if ((bitCount != 8 && bitCount != 24) || width < 0 || width > limit || height > limit || height < -limit) {
    return false;
  }
  const int rows = height < 0 ? -height : height;
  const int rowLength = DIBRowLength(width, bitCount);
  const size_t needed = static_cast<size_t>(rowLength) * static_cast<size_t>(rows);
  const TPixelAllocator* allocator = pixelAllocator.load(std::memory_order_relaxed);
  // Reallocate to grow, to give back most of a block that has become far too large, or
  // to give an allocator of a test's own the exact size.
  if (needed > capacity_ || needed < capacity_ / 4 || allocator != &kHeap) {
    uint8_t* block = nullptr;
    if (needed > 0) {
      block = allocator->Allocate(needed);
      if (block == nullptr) return false;
    }
    memory_ = std::unique_ptr<uint8_t, TPixelBlockFree>(block, TPixelBlockFree{allocator, needed});
    capacity_ = needed;
  }
  if (bitCount == 8 && bitCount_ != 8) MakeGreyPalette();
  width_ = width;
  height_ = height;
  bitCount_ = bitCount;
  rowLength_ = rowLength;
  bits_ = needed > 0 ? memory_.get() : nullptr;
  if (bits_ != nullptr) std::memset(bits_, 0, needed);
  scanlines_.resize(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) scanlines_[static_cast<size_t>(i)] = bits_ + static_cast<size_t>(i) * rowLength;
  if (bits_ == nullptr) scanlines_.clear();
  return true;
}

void TFastDIB::MakeGreyPalette() { colors_ = GreyPalette(); }

void TFastDIB::Draw(TFastDIB& dest, int x, int y) const { CopyRect(dest, x, y, width_, AbsHeight(), 0, 0); }

bool TFastDIB::CopyRect(TFastDIB& dest, int x, int y, int width, int height, int srcX, int srcY) const {
  if (width < 0 || height < 0) return false;
  Block b{x, y, width, height, srcX, srcY};
  if (!b.Clip(width_, AbsHeight(), dest.width_, dest.AbsHeight())) return true;
  if (this == &dest) {
    // Overlapping rows of one bitmap: go through a copy of the block.
    TFastDIB block;
    if (!block.SetSize(static_cast<int>(b.w), static_cast<int>(-b.h), bitCount_)) return false;
    block.colors_ = colors_;
    CopyRect(block, 0, 0, int(b.w), int(b.h), int(b.sx), int(b.sy));
    return block.CopyRect(dest, int(b.dx), int(b.dy), int(b.w), int(b.h), 0, 0);
  }
  const int srcBytes = BytesPerPixel();
  const int dstBytes = dest.BytesPerPixel();
  for (int64_t r = 0; r < b.h; ++r) {
    CopyDIBPixels(PictureRow(static_cast<int>(b.sy + r)) + b.sx * srcBytes, bitCount_, colors_,
               dest.PictureRow(static_cast<int>(b.dy + r)) + b.dx * dstBytes, dest.bitCount_, static_cast<int>(b.w));
  }
  return true;
}

void TFastDIB::SwapRedBlue() {
  if (bitCount_ != 24) return;
  for (uint8_t* row : scanlines_) {
    for (uint8_t* p = row; p < row + 3 * width_; p += 3) std::swap(p[0], p[2]);
  }
}

}  // namespace ostravix

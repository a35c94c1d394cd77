// The device-independent bitmap every picture of the system lives in: decoded frames, the
// engines' input pictures, event pictures.
//
// Layout, as the Windows DIB it stands in for:
// - 8 bits per pixel (palette indices, 256 palette entries, a grey ramp unless changed) or
//   24 bits per pixel (B, G, R bytes).
// - A signed height: positive is bottom-up (memory row 0 holds the picture's bottom row),
//   negative is top-down (memory row 0 holds the top row).
// - Each row padded to a multiple of 4 bytes; the image size is row length x rows.
// - Scanline(i) is memory row i, whatever the orientation. PictureRow(y) is the picture's
//   row y counted from the top.
// A zero width or height is a valid empty bitmap without pixel memory.
//
// Drawing, block copies and resizes work in picture coordinates (row 0 at the top), so a
// picture stays upright between bitmaps of either orientation; 8-bit pictures drawn into
// 24-bit bitmaps go through their palette.
//
// A bitmap is used by one thread at a time. The pixel memory stays put until the geometry
// changes, so scanline pointers survive a SetSize with the same geometry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ostravix {

// A palette entry, laid out as the Windows RGBQUAD.
struct TFColorA {
  uint8_t b = 0, g = 0, r = 0, a = 0;
  friend bool operator==(const TFColorA&, const TFColorA&) = default;
};

using TFPalette = std::array<TFColorA, 256>;

// Where pixel memory comes from. Allocate answers a block of `size` bytes (null when out of
// memory); Free takes it back with the same size.
struct TPixelAllocator {
  uint8_t* (*Allocate)(size_t size);
  void (*Free)(uint8_t* block, size_t size);
};

// Gives a block of pixel memory back to the allocator that made it.
struct TPixelBlockFree {
  const TPixelAllocator* allocator = nullptr;
  size_t size = 0;
  void operator()(uint8_t* block) const { allocator->Free(block, size); }
};

class TFastDIB {
public:
  // Largest width and absolute height that SetSize accepts. A larger request fails without
  // allocating, so a hostile picture header cannot ask for gigabytes.
  static constexpr int kDefaultMaxDimension = 16384;
  static void SetMaxDimension(int maxDimension);
  static int MaxDimension();

  // The allocator of the bitmaps sized from now on; null puts the heap back. With an
  // allocator of its own in place, every geometry change takes a block of exactly the
  // picture's size, so the last row ends where the block ends: fuzz targets put a guard
  // page there, which catches a write past the picture from code no sanitizer sees (the
  // system's libjpeg). The allocator must outlive the blocks it gave.
  static void SetPixelAllocator(const TPixelAllocator* allocator);

  TFastDIB() = default;
  // Throws std::length_error for an impossible geometry (use SetSize to test one quietly).
  TFastDIB(int width, int height, int bitCount);
  TFastDIB(const TFastDIB&) = delete;
  TFastDIB& operator=(const TFastDIB&) = delete;
  TFastDIB(TFastDIB&&) noexcept;
  TFastDIB& operator=(TFastDIB&&) noexcept;
  ~TFastDIB();

  // Sets the geometry. Does nothing, keeping memory and pixels, when width, signed height and
  // bit count are unchanged; otherwise the pixels are zeroed. An 8-bit bitmap gets the grey
  // palette when it becomes 8-bit. False, leaving the bitmap as it was, for a bit count other
  // than 8 or 24, a negative width, or a width or absolute height above MaxDimension().
  [[nodiscard]] bool SetSize(int width, int height, int bitCount);

  int Width() const { return width_; }
  int Height() const { return height_; }  // signed: below 0 means top-down
  int AbsHeight() const { return height_ < 0 ? -height_ : height_; }
  int BitCount() const { return bitCount_; }
  bool IsTopDown() const { return height_ < 0; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  int BytesPerPixel() const { return bitCount_ / 8; }
  // Bytes from one memory row to the next (a multiple of 4).
  int RowLength() const { return rowLength_; }
  // Padding bytes at the end of each row.
  int Gap() const { return rowLength_ - width_ * BytesPerPixel(); }
  // Row length x rows.
  size_t ImageSize() const { return static_cast<size_t>(rowLength_) * static_cast<size_t>(AbsHeight()); }

  // First byte of memory row 0; nullptr for an empty bitmap.
  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  // Memory row i (0 <= i < AbsHeight()).
  uint8_t* Scanline(int i) { return scanlines_[static_cast<size_t>(i)]; }
  const uint8_t* Scanline(int i) const { return scanlines_[static_cast<size_t>(i)]; }
  // The scanline table: entry i is memory row i.
  const std::vector<uint8_t*>& Scanlines() const { return scanlines_; }
  // The picture's row y counted from the top (0 <= y < AbsHeight()).
  uint8_t* PictureRow(int y) { return Scanline(IsTopDown() ? y : AbsHeight() - 1 - y); }
  const uint8_t* PictureRow(int y) const { return Scanline(IsTopDown() ? y : AbsHeight() - 1 - y); }

  TFPalette& Colors() { return colors_; }
  const TFPalette& Colors() const { return colors_; }
  // Palette entry i := (i, i, i).
  void MakeGreyPalette();

  // Copies the whole picture onto `dest` with its top-left corner at (x, y) of dest's
  // picture, clipped to dest; converts 8-bit to 24-bit through this palette and 24-bit to
  // 8-bit grey. The platform's "draw onto a device context".
  void Draw(TFastDIB& dest, int x, int y) const;
  // Copies the width x height block at (srcX, srcY) of this picture to (x, y) of dest's
  // picture, clipped to both (a plain source copy, as a blit). False only for a negative
  // width or height.
  bool CopyRect(TFastDIB& dest, int x, int y, int width, int height, int srcX, int srcY) const;

  // Exchanges the blue and red byte of every pixel of a 24-bit bitmap; row padding is not
  // touched. Other bit counts are left as they are.
  void SwapRedBlue();

private:
  static TFPalette GreyPalette();
  void Reset() noexcept;

  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 24;
  int rowLength_ = 0;
  size_t capacity_ = 0;
  std::unique_ptr<uint8_t, TPixelBlockFree> memory_;
  uint8_t* bits_ = nullptr;
  std::vector<uint8_t*> scanlines_;
  TFPalette colors_ = GreyPalette();
};

// The platform's 24-bit bitmap with its canvas: a bottom-up 24-bit TFastDIB. Drawing onto
// its canvas is Draw/CopyRect onto it.
using TBitmap = TFastDIB;

// Copies `count` pixels of one row between 8- and 24-bit layouts: 8 to 24 through
// `palette`, 24 to 8 as BT.601 grey, equal bit counts as they are (rows may overlap).
void CopyDIBPixels(const uint8_t* src, int srcBitCount, const TFPalette& palette, uint8_t* dst, int dstBitCount,
                   int count);

// Row length of a DIB row: width x bytes per pixel rounded up to a multiple of 4.
constexpr int DIBRowLength(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

}  // namespace ostravix

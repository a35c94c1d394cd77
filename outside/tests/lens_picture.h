// Pictures in memory as callers of the lens SDK lay them out: top-down or bottom-up, rows
// padded or not, in an allocation of exactly the bytes the picture covers (so that
// AddressSanitizer catches any access beyond it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "outside/lens_sdk.h"
#include "outside/tests/lens_model.h"

namespace lens_model {

struct Layout {
  bool bottomUp = false;
  uint32_t padding = 0;  // bytes after each row but the last in memory
};

class LaidPicture {
public:
  LaidPicture(uint32_t width, uint32_t height, uint32_t bytesPerPixel, Layout layout = {})
      : rowBytes_(size_t(width) * bytesPerPixel),
        stride_(rowBytes_ + layout.padding),
        size_(stride_ * (height - 1) + rowBytes_),
        memory_(new uint8_t[size_]()) {
    buffer_.Width = width;
    buffer_.Height = height;
    buffer_.Data = layout.bottomUp ? memory_.get() + stride_ * (height - 1) : memory_.get();
    buffer_.Stride = layout.bottomUp ? -int32_t(stride_) : int32_t(stride_);
  }
  LaidPicture(const Picture& p, Layout layout) : LaidPicture(p.width, p.height, p.bytesPerPixel, layout) {
    for (uint32_t y = 0; y < p.height; ++y) std::memcpy(Row(y), p.At(0, y), rowBytes_);
  }

  uint8_t* Row(uint32_t y) const { return buffer_.Data + ptrdiff_t(y) * buffer_.Stride; }
  IMV_Buffer* Buffer() { return &buffer_; }
  uint8_t* Memory() const { return memory_.get(); }
  size_t Size() const { return size_; }

private:
  size_t rowBytes_, stride_, size_;
  std::unique_ptr<uint8_t[]> memory_;
  IMV_Buffer buffer_{};
};

}  // namespace lens_model

// Memory that ends right before a page nothing may touch, for the fuzz targets: a write past
// its end faults at once, even from code no sanitizer instruments (the system's libjpeg,
// writing a decoded picture). Each block is a mapping of its own.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/fast_dib.h"

namespace ostravix::test {

inline size_t GuardedSpan(size_t size) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

// `size` bytes (zeroed) whose last byte lies right before a protected page; null when the
// mapping fails.
inline uint8_t* AllocateBeforeGuardPage(size_t size) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t span = GuardedSpan(size);
  void* base = mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  uint8_t* guard = static_cast<uint8_t*>(base) + span;
  if (mprotect(guard, page, PROT_NONE) != 0) {
    munmap(base, span + page);
    return nullptr;
  }
  return guard - size;
}

// Unmaps a block of AllocateBeforeGuardPage(size), guard page and all.
inline void FreeBeforeGuardPage(uint8_t* block, size_t size) {
  if (block == nullptr) return;
  const size_t span = GuardedSpan(size);
  munmap(block + size - span, span + size_t(sysconf(_SC_PAGESIZE)));
}

// Every bitmap made from here on takes its pixels from guarded blocks and refuses pictures
// wider or taller than maxDimension, which keeps a fuzzer's memory bounded. Call it once.
inline void GuardBitmapPixels(int maxDimension) {
  static constexpr TPixelAllocator kGuardedPixels{AllocateBeforeGuardPage, FreeBeforeGuardPage};
  TFastDIB::SetPixelAllocator(&kGuardedPixels);
  TFastDIB::SetMaxDimension(maxDimension);
}

}  // namespace ostravix::test

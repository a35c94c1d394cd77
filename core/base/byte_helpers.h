// Byte-level helpers: comparing, copying, filling and scanning raw buffers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

constexpr int64_t BytesToMegabytes(int64_t bytes) { return bytes / 1024 / 1024; }

// The first count bytes of both buffers are equal.
inline bool BytesMatch(const void* a, const void* b, size_t count) {
  return count == 0 || std::memcmp(a, b, count) == 0;
}

// Copies count bytes; the buffers may overlap.
inline void MoveBytes(const void* source, void* dest, size_t count) {
  if (count != 0) std::memmove(dest, source, count);
}

inline void FillBytes(void* dest, size_t count, uint8_t value) {
  if (count != 0) std::memset(dest, value, count);
}

inline TBytes AnsiStringToBytes(const AnsiString& text) { return TBytes(text.begin(), text.end()); }

// The first 0-based offset at which pattern lies wholly inside the len bytes; -1 when it
// does not, when the pattern is empty or when len is shorter than it.
int FindBytes(const uint8_t* buffer, int len, std::string_view pattern);

}  // namespace ostravix

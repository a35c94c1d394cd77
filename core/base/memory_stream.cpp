/*
 * Keeps the content in a byte buffer with a separate position: Write grows the buffer to reach the
 * position plus Count, Read copies what lies between the position and the end, and Seek clamps
 * only at zero.
 */
#include "core/base/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace ostravix {

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  // Only pulled back when the content shrank below it; growth leaves it where it was.
  position_ = std::min(position_, Size());
}

int TMemoryStream::Write(const void* Buffer, int Count) {
  if (Count <= 0) return 0;
  const int64_t end = position_ + Count;
  // A write after a seek past the end also covers the gap: position 10, Count 4 over 6 bytes gives
  // 14 bytes.
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
  position_ = end;
  return Count;
}

int TMemoryStream::Read(void* Buffer, int Count) {
  if (Count <= 0 || position_ >= Size()) return 0;
  const int n = static_cast<int>(std::min<int64_t>(Count, Size() - position_));
  std::memcpy(Buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : Size();
  position_ = std::max<int64_t>(base + Offset, 0);
  return position_;
}

}  // namespace ostravix

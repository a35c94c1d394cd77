/*
 * Holds a borrowed pointer, a size and a position: Read copies from the position and advances it,
 * and Seek sets the position anywhere from zero on.
 */
#include "core/base/memory_reference_stream.h"

#include <algorithm>
#include <cstring>

namespace ostravix {

void TMemoryReferenceStream::SetData(const void* Data, int Len) {
  data_ = static_cast<const uint8_t*>(Data);
  // A null pointer reads as empty whatever Len says, so Read never touches it.
  size_ = data_ ? std::max(Len, 0) : 0;
  position_ = 0;
}

int TMemoryReferenceStream::Read(void* Buffer, int Count) {
  if (Count <= 0 || position_ < 0 || position_ >= size_) return 0;
  const int n = static_cast<int>(std::min<int64_t>(Count, size_ - position_));
  std::memcpy(Buffer, data_ + position_, n);
  position_ += n;
  return n;
}

int64_t TMemoryReferenceStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : size_;
  position_ = std::max<int64_t>(base + Offset, 0);
  return position_;
}

}  // namespace ostravix

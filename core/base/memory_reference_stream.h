// TMemoryReferenceStream: a read-only stream over memory the caller owns, read in place
// without a copy (a compressed frame handed to a picture decoder). The caller keeps the
// memory alive while the stream is used.
#pragma once

#include <cstdint>

namespace ostravix {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TMemoryReferenceStream {
public:
  TMemoryReferenceStream(const void* Data, int Len) { SetData(Data, Len); }

  // Reads the given memory from its start; a negative length counts as 0.
  void SetData(const void* Data, int Len);

  // Copies up to Count bytes from the position on; returns the bytes copied.
  int Read(void* Buffer, int Count);
  // Moves the position (which may lie past the end, where reads give nothing); returns it.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);

  const void* Memory() const { return data_; }
  int64_t Size() const { return size_; }
  int64_t Position() const { return position_; }

private:
  const uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

}  // namespace ostravix

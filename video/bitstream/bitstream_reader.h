// Bit readers over camera bitstreams: TBitstreamReader reads bytes as they are;
// TH26XBitstreamReader drops the emulation-prevention bytes of H.264/H.265 NAL units
// (a 03 after two zero bytes when the byte behind it is 00 to 03).
//
// Bits are read most significant first through a 64-bit cache. The position is an offset
// checked against the size, so no read ever touches a byte outside [Stream, Stream + Len).
// Running out of data raises EBitstreamNotEnoughData; a bit count outside 0 to 56 raises
// EBitstreamInvalidRange. The reader does not own the bytes; they must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/exceptions.h"

namespace ostravix {

class EBitstreamNotEnoughData : public Exception {
public:
  EBitstreamNotEnoughData() : Exception("Not enough data in buffer to read the bitstream") {}
};

class EBitstreamInvalidRange : public Exception {
public:
  EBitstreamInvalidRange() : Exception("Invalid number value (Range from 0 to 56)") {}
};

// Raised by the parameter-set parsers for a syntax element outside the range its field or
// the parser allows; caught with the other two.
class EBitstreamInvalidValue : public Exception {
public:
  EBitstreamInvalidValue() : Exception("Invalid value in the bitstream") {}
};

class TBitstreamReader {
public:
  static constexpr int kMaxBits = 56;

  TBitstreamReader() = default;
  // Init(Stream, Len): raises EBitstreamNotEnoughData for an empty stream.
  TBitstreamReader(const uint8_t* Stream, size_t Len) { Init(Stream, Len); }
  virtual ~TBitstreamReader() = default;

  // Starts over on another stream and loads its first bytes.
  void Init(const uint8_t* Stream, size_t Len);
  // Copies the position and the cache of Source (same stream).
  virtual void Assign(const TBitstreamReader& Source);

  size_t BytesLeft() const { return size_ - pos_; }
  // Bits still to read; an H.26x reader counts emulation-prevention bytes not yet loaded.
  uint64_t BitsLeft() const { return uint64_t{BytesLeft()} * 8 + uint64_t(cachedBits_); }

  uint64_t ShowBit() { return ShowBits(1); }
  uint64_t GetBit() { return GetBits(1); }
  bool GetBitBoolean() { return GetBits(1) != 0; }
  // Num from 0 to 56; GetBits(0) answers 0 without reading.
  uint64_t GetBits(int Num);
  uint64_t ShowBits(int Num);
  // Skips Num bits (the bytes skipped whole are not checked for emulation prevention).
  // Past the end it raises EBitstreamNotEnoughData and leaves the position as it was.
  void SkipBits(uint64_t Num);
  // Exp-Golomb codes: ue(v) and se(v), up to 63 leading zero bits (longer codes raise
  // EBitstreamInvalidValue: their value does not fit 64 bits).
  uint64_t GetUE();
  int64_t GetSE();

protected:
  // Loads at least one byte into the cache; raises EBitstreamNotEnoughData when there is
  // none left.
  virtual void FillCache();
  // Called by Init before the first load, to forget what the last stream left.
  virtual void Restart() {}
  // Loads the byte at the position as it is.
  void LoadByte() {
    cache_ = (cache_ << 8) | data_[pos_++];
    cachedBits_ += 8;
  }
  bool AtEnd() const { return pos_ >= size_; }
  bool AtLastByte() const { return pos_ + 1 == size_; }
  uint8_t Peek(size_t ahead) const { return data_[pos_ + ahead]; }
  void Advance() { ++pos_; }
  int CachedBits() const { return cachedBits_; }

private:
  void Fill(int Num);

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  uint64_t cache_ = 0;  // newest bits at the low end
  int cachedBits_ = 0;
};

class TH26XBitstreamReader : public TBitstreamReader {
public:
  TH26XBitstreamReader() = default;
  TH26XBitstreamReader(const uint8_t* Stream, size_t Len) { Init(Stream, Len); }

  // Also copies the zero-byte count when Source is an H.26x reader.
  void Assign(const TBitstreamReader& Source) override;

protected:
  // Loads up to 64 bits, dropping emulation-prevention bytes; the last byte of the stream
  // is always loaded as it is.
  void FillCache() override;
  void Restart() override { zeroCount_ = 0; }

private:
  int zeroCount_ = 0;  // zero bytes loaded in a row
};

}  // namespace ostravix

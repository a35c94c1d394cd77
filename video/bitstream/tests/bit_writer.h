// Writes H.264/H.265 syntax for the parser tests: fixed-width fields, Exp-Golomb codes and
// NAL units with their emulation-prevention bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ostravix::test {

using Bytes = std::vector<uint8_t>;

class TBitWriter {
public:
  // The low Count bits of Value, most significant first (Count up to 64).
  TBitWriter& Bits(uint64_t Value, int Count) {
    for (int i = Count - 1; i >= 0; --i) Bit((Value >> i) & 1);
    return *this;
  }
  TBitWriter& Bit(bool Value) {
    if (used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    if (Value) bytes_.back() |= uint8_t(0x80 >> used_);
    ++used_;
    return *this;
  }
  TBitWriter& Zeros(int Count) { return Bits(0, Count); }
  TBitWriter& UE(uint64_t Value) {
    const uint64_t code = Value + 1;
    int length = 0;
    while (length < 64 && (code >> length) > 1) ++length;
    Zeros(length);
    return Bits(code, length + 1);
  }
  TBitWriter& SE(int64_t Value) { return UE(Value > 0 ? uint64_t(Value) * 2 - 1 : uint64_t(-Value) * 2); }
  // rbsp_trailing_bits: a 1, then zeros up to the byte boundary.
  TBitWriter& Trailing() {
    Bit(true);
    while (used_ != 8) Bit(false);
    return *this;
  }
  const Bytes& Get() const { return bytes_; }

private:
  Bytes bytes_;
  int used_ = 8;
};

// 00 00 00 01, the NAL header and the payload with emulation-prevention bytes put in.
inline Bytes NalUnit(std::initializer_list<uint8_t> Header, const Bytes& Payload) {
  Bytes nal = {0, 0, 0, 1};
  // A byte at a time: on insert's reallocation path GCC 12 at -O3 warns (-Warray-bounds)
  // of a copy past the four bytes, which cannot happen.
  for (uint8_t b : Header) nal.push_back(b);
  int zeros = 0;
  for (uint8_t b : Payload) {
    if (zeros >= 2 && b <= 3) {
      nal.push_back(3);
      zeros = 0;
    }
    nal.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return nal;
}

inline Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace ostravix::test

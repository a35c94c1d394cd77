/*
 * Implements the bit readers declared in the header: the plain reader's FillCache loads one byte
 * per call and Fill repeats it until enough bits are cached; GetBits is ShowBits followed by
 * dropping the shown bits; SkipBits uses the cache first and then jumps whole bytes; GetUE counts
 * leading zeros a cache at a time. The H.26x reader replaces FillCache so that every path that
 * loads bytes drops the emulation-prevention bytes.
 */
#include "video/bitstream/bitstream_reader.h"

#include <bit>

namespace ostravix {

void TBitstreamReader::Init(const uint8_t* Stream, size_t Len) {
  data_ = Stream;
  // A null stream counts as empty, so the first FillCache raises instead of reading through null.
  size_ = Stream != nullptr ? Len : 0;
  pos_ = 0;
  cache_ = 0;
  cachedBits_ = 0;
  // Restart must come before the first load, or a zero count left by the last stream could drop a
  // real byte of this one.
  Restart();
  FillCache();
}

void TBitstreamReader::Assign(const TBitstreamReader& Source) {
  data_ = Source.data_;
  size_ = Source.size_;
  pos_ = Source.pos_;
  cache_ = Source.cache_;
  cachedBits_ = Source.cachedBits_;
}

void TBitstreamReader::FillCache() {
  if (AtEnd()) throw EBitstreamNotEnoughData();
  LoadByte();
}

void TBitstreamReader::Fill(int Num) {
  while (cachedBits_ < Num) FillCache();
}

uint64_t TBitstreamReader::GetBits(int Num) {
  const uint64_t result = ShowBits(Num);
  cachedBits_ -= Num;
  return result;
}

uint64_t TBitstreamReader::ShowBits(int Num) {
  if (Num == 0) return 0;
  if (Num < 0 || Num > kMaxBits) throw EBitstreamInvalidRange();
  Fill(Num);
  // With 12 bits cached and Num 5, the shift is 7 and the mask 0x1F. Bits older than the cached
  // ones may still sit above them in cache_; the mask removes them.
  return (cache_ >> (cachedBits_ - Num)) & ((uint64_t{1} << Num) - 1);
}

void TBitstreamReader::SkipBits(uint64_t Num) {
  if (Num <= uint64_t(cachedBits_)) {
    cachedBits_ -= int(Num);
    return;
  }
  // Example: 3 bits cached and Num 20 give beyond 17, so 2 whole bytes are jumped and 1 bit is
  // dropped from the next load. The check runs before any change, so a throw leaves the position
  // as it was.
  const uint64_t beyond = Num - uint64_t(cachedBits_);
  const uint64_t bytes = beyond / 8;
  const int rest = int(beyond % 8);
  const size_t left = BytesLeft();
  if (bytes > left || (bytes == left && rest > 0)) throw EBitstreamNotEnoughData();
  pos_ += size_t(bytes);
  cachedBits_ = 0;
  if (rest == 0) return;
  FillCache();
  cachedBits_ -= rest;
}

uint64_t TBitstreamReader::GetUE() {
  int zeros = 0;
  for (;;) {
    if (cachedBits_ == 0) FillCache();
    // cachedBits_ is above 0 here, so the shift is at most 63.
    const uint64_t unread = cache_ << (64 - cachedBits_);  // top-aligned, older bits gone
    if (unread != 0) {
      const int leading = std::countl_zero(unread);
      zeros += leading;
      cachedBits_ -= leading;
      break;
    }
    // Every cached bit was zero: count them and load more.
    zeros += cachedBits_;
    cachedBits_ = 0;
    if (zeros > 63) throw EBitstreamInvalidValue();
  }
  // The break path adds the last run of zeros without the check in the loop.
  if (zeros > 63) throw EBitstreamInvalidValue();
  cachedBits_ -= 1;  // the 1 that ends the prefix
  // More than 56 suffix bits are read as two parts, because GetBits takes at most 56.
  const uint64_t info = zeros <= kMaxBits ? GetBits(zeros) : (GetBits(zeros - 32) << 32) | GetBits(32);
  // Example: 00101 gives zeros 2 and info 01, so the result is 3 + 1 = 4.
  return ((uint64_t{1} << zeros) - 1) + info;
}

int64_t TBitstreamReader::GetSE() {
  const uint64_t code = GetUE();  // at most 2^64 - 2, so both halves fit int64
  // Odd codes are positive and even codes negative: 1 gives 1, 2 gives -1, 3 gives 2.
  if (code & 1) return int64_t(code >> 1) + 1;
  return -int64_t(code >> 1);
}

void TH26XBitstreamReader::Assign(const TBitstreamReader& Source) {
  TBitstreamReader::Assign(Source);
  if (const auto* h26x = dynamic_cast<const TH26XBitstreamReader*>(&Source)) zeroCount_ = h26x->zeroCount_;
}

void TH26XBitstreamReader::FillCache() {
  bool loaded = false;
  // Loads while 56 bits or fewer are cached, so the cache holds at most 64 bits.
  while (CachedBits() <= 56) {
    if (AtEnd()) {
      // Reaching the end is an error only when this call loaded nothing.
      if (loaded) return;
      throw EBitstreamNotEnoughData();
    }
    // Peek(1) below needs a byte after this one, so the last byte is loaded without the check.
    if (AtLastByte()) {
      LoadByte();
      return;
    }
    // After 00 00, a 03 followed by a byte from 00 to 03 is skipped, and the zero run starts over.
    if (zeroCount_ >= 2 && Peek(0) == 0x03 && Peek(1) <= 0x03) {
      Advance();
      zeroCount_ = 0;
    }
    zeroCount_ = Peek(0) == 0 ? zeroCount_ + 1 : 0;
    LoadByte();
    loaded = true;
  }
}

}  // namespace ostravix

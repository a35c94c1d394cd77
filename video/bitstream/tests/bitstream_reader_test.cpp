/*
 * Tests the bitstream readers on inputs written by hand or with TBitWriter: TH26XBitstreamReader
 * dropping emulation-prevention bytes while TBitstreamReader keeps them, the 0 to 56 bit-count
 * limit, the exceptions raised at or past the end, skipping, Assign and Exp-Golomb codes. Each
 * input is copied into an ExactBytes block so that a read past the data falls outside the heap
 * allocation, where AddressSanitizer reports it. ReadAllBytes and the parameterized
 * EmulationPrevention suite compare whole reads against expected bytes.
 */
#include "video/bitstream/bitstream_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "video/bitstream/tests/bit_writer.h"

namespace ostravix {
namespace {

using test::Bytes;
using test::TBitWriter;

// The bytes in an allocation of exactly their size, so AddressSanitizer sees any read
// past the end.
class ExactBytes {
public:
  // An empty input gives a zero-length block, so any read of it lands out of bounds.
  explicit ExactBytes(const Bytes& bytes) : size_(bytes.size()), data_(new uint8_t[bytes.size()]) {
    std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

private:
  size_t size_;
  std::unique_ptr<uint8_t[]> data_;
};

// Reads whole bytes until the reader runs out.
Bytes ReadAllBytes(TBitstreamReader& reader) {
  Bytes out;
  // Only running out of data ends the loop; any other exception leaves the test as a failure, and
  // bits after the last whole byte are not returned.
  try {
    for (;;) out.push_back(uint8_t(reader.GetBits(8)));
  } catch (const EBitstreamNotEnoughData&) {
  }
  return out;
}

struct EmulationCase {
  const char* name;
  Bytes input;
  Bytes read;
};

class EmulationPrevention : public testing::TestWithParam<EmulationCase> {};

TEST_P(EmulationPrevention, ReadsTheNalPayload) {
  const ExactBytes input(GetParam().input);
  TH26XBitstreamReader reader(input.data(), input.size());
  EXPECT_EQ(ReadAllBytes(reader), GetParam().read);
}

// An 03 that follows two zeros and comes before a byte of 00 to 03 is dropped, so 00 00 03 00 00
// 03 02 reads as 00 00 00 00 02; an 03 before 04, at the very end or after a single zero is kept,
// and the long run loses all five escapes, 17 bytes down to 12.
INSTANTIATE_TEST_SUITE_P(
    Table, EmulationPrevention,
    testing::Values(EmulationCase{"DropsThe03Before01", {0, 0, 3, 1}, {0, 0, 1}},
                    EmulationCase{"DropsThe03Before00", {0, 0, 3, 0, 0, 3, 2}, {0, 0, 0, 0, 2}},
                    EmulationCase{"KeepsThe03Before04", {0, 0, 3, 4}, {0, 0, 3, 4}},
                    EmulationCase{"KeepsATrailing03", {0, 0, 3}, {0, 0, 3}},
                    EmulationCase{"KeepsThe03AfterOneZero", {0xFF, 0, 3, 1}, {0xFF, 0, 3, 1}},
                    EmulationCase{"EndsInTwoZeros", {5, 0, 0}, {5, 0, 0}},
                    EmulationCase{"DropsEveryEscapeInALongRun",
                                  {0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 3, 1, 0x80},
                                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x80}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes of DropsThe03Before01 come back unchanged from the plain reader.
TEST(BitstreamReader, PlainReaderKeepsEscapeBytes) {
  const ExactBytes input({0, 0, 3, 1});
  TBitstreamReader reader(input.data(), input.size());
  EXPECT_EQ(ReadAllBytes(reader), Bytes({0, 0, 3, 1}));
}

// The refused calls consume nothing: after the 57-bit and -1 attempts the 56-bit read still starts
// at the first byte, and the 0-bit read leaves the next byte, 0xAB, in place.
TEST(BitstreamReader, BitCountsOutsideZeroTo56AreRefused) {
  const ExactBytes input(Bytes(16, 0xAB));
  TH26XBitstreamReader reader(input.data(), input.size());
  try {
    reader.GetBits(57);
    FAIL() << "57 bits were read";
  } catch (const EBitstreamInvalidRange& e) {
    EXPECT_STREQ(e.what(), "Invalid number value (Range from 0 to 56)");
  }
  EXPECT_THROW(reader.ShowBits(-1), EBitstreamInvalidRange);
  EXPECT_EQ(reader.GetBits(56), 0xABABABABABABABu);
  EXPECT_EQ(reader.GetBits(0), 0u);
  EXPECT_EQ(reader.GetBits(8), 0xABu);
}

// After the single byte is read, a 0-bit request returns 0 instead of raising for lack of data.
TEST(BitstreamReader, ZeroBitsAreAnsweredWithoutReading) {
  const ExactBytes input({0x81});
  TH26XBitstreamReader reader(input.data(), input.size());
  EXPECT_EQ(reader.GetBits(8), 0x81u);
  EXPECT_EQ(reader.GetBits(0), 0u);
  EXPECT_EQ(reader.BitsLeft(), 0u);
}

// ShowBits(12) leaves the position at 0, so GetBits(4) still returns the top nibble 0xA; the next
// bit is the top bit of 0x5, which is 0.
TEST(BitstreamReader, ShowBitsDoesNotConsume) {
  const ExactBytes input({0xA5, 0x5A});
  TBitstreamReader reader(input.data(), input.size());
  EXPECT_EQ(reader.ShowBits(12), 0xA55u);
  EXPECT_EQ(reader.GetBits(4), 0xAu);
  EXPECT_EQ(reader.ShowBit(), 0u);
  EXPECT_EQ(reader.GetBits(12), 0x55Au);
}

// Both raise in the constructor, before any read: a zero length, and a null pointer even with a
// nonzero length.
TEST(BitstreamReader, AnEmptyStreamRaisesAtOnce) {
  const uint8_t none = 0;
  EXPECT_THROW(TH26XBitstreamReader(&none, 0), EBitstreamNotEnoughData);
  EXPECT_THROW(TBitstreamReader(nullptr, 4), EBitstreamNotEnoughData);
}

// Each way of running out, on inputs that end in 00 00 (where the escape check looks ahead).
TEST(BitstreamReader, ReadingPastTheEndRaisesAndStaysInside) {
  // 0x40 in the first byte lets the first ue decode a short code; after it only zero bytes follow,
  // up to 12 bytes.
  for (size_t size = 1; size <= 12; ++size) {
    Bytes bytes(size, 0);
    bytes[0] = 0x40;
    const ExactBytes input(bytes);
    {
      TH26XBitstreamReader reader(input.data(), input.size());
      try {
        for (;;) reader.GetBits(7);
      } catch (const EBitstreamNotEnoughData& e) {
        EXPECT_STREQ(e.what(), "Not enough data in buffer to read the bitstream");
      }
    }
    {
      TH26XBitstreamReader reader(input.data(), input.size());
      EXPECT_THROW(reader.SkipBits(size * 8 + 1), EBitstreamNotEnoughData) << size;
      if (size < 7) {
        // ShowBits stops at 56 bits, so only sizes 1 to 6 (at most 49 bits) test running out; size
        // 7 would ask for 57 bits and raise EBitstreamInvalidRange instead.
        EXPECT_THROW(reader.ShowBits(int(size) * 8 + 1), EBitstreamNotEnoughData) << size;
      }
    }
    {
      // Past the end, or a run of zeros too long for a code: either way, nothing read outside.
      TH26XBitstreamReader reader(input.data(), input.size());
      // The base Exception is caught, so either running out or a zero run too long for a code ends
      // the loop.
      EXPECT_THROW(while (true) reader.GetUE(), Exception) << size;
    }
  }
}

TEST(BitstreamReader, SkipPastTheEndLeavesThePosition) {
  const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22};
  const ExactBytes input(bytes);
  TH26XBitstreamReader reader(input.data(), input.size());
  EXPECT_EQ(reader.GetBits(4), 0x1u);
  // Four of the 80 bits are read, leaving 76, so a skip of 77 raises and the position stays at bit
  // 4: the next byte joins 0x2 from 0x12 and 0x3 from 0x34.
  EXPECT_THROW(reader.SkipBits(77), EBitstreamNotEnoughData);
  EXPECT_EQ(reader.GetBits(8), 0x23u);
  // From bit 12 a skip of 64 reaches bit 76, the low nibble of the last byte 0x22.
  reader.SkipBits(64);  // into bytes not yet loaded
  EXPECT_EQ(reader.GetBits(4), 0x2u);
  EXPECT_EQ(reader.BitsLeft(), 0u);
}

TEST(BitstreamReader, SkipToTheExactEndIsAllowed) {
  const ExactBytes input(Bytes(20, 0xFF));
  TH26XBitstreamReader reader(input.data(), input.size());
  // 20 bytes are exactly 160 bits, so the skip succeeds and only the next read raises.
  reader.SkipBits(160);
  EXPECT_EQ(reader.BitsLeft(), 0u);
  EXPECT_THROW(reader.GetBit(), EBitstreamNotEnoughData);
}

// Assign continues where the source stands, including a zero run that the next load must
// see to drop the escape byte.
TEST(BitstreamReader, AssignCarriesTheZeroRun) {
  const ExactBytes input({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 3, 1});
  TH26XBitstreamReader source(input.data(), input.size());
  EXPECT_EQ(source.GetBits(32), 0xFFFFFFFFu);
  // The second read takes the last two FF bytes and both zeros, so the source stands just after a
  // 00 00 run with 03 01 still ahead.
  EXPECT_EQ(source.GetBits(32), 0xFFFF0000u);
  TH26XBitstreamReader copy;
  copy.Assign(source);
  // 0x01 comes back only because the zero run came across with Assign and the copy drops the 03.
  EXPECT_EQ(copy.GetBits(8), 0x01u);
  EXPECT_EQ(copy.BitsLeft(), 0u);
}

struct GolombCase {
  const char* bits;
  int64_t ue;
  int64_t se;
};

TEST(BitstreamReader, ExpGolombCodes) {
  // ue k maps to se (k + 1) / 2 for odd k and -k / 2 for even k: 3 gives 2, 4 gives -2, 8 gives
  // -4.
  const GolombCase cases[] = {{"1", 0, 0}, {"010", 1, 1}, {"011", 2, -1}, {"00100", 3, 2}, {"00101", 4, -2},
                              {"0001000", 7, 4}, {"0001001", 8, -4}};
  for (const GolombCase& c : cases) {
    TBitWriter writer;
    for (const char* p = c.bits; *p != 0; ++p) writer.Bit(*p == '1');
    writer.Bits(0xFF, 8);  // something behind the code
    const ExactBytes input(writer.Get());
    TH26XBitstreamReader ue(input.data(), input.size());
    EXPECT_EQ(ue.GetUE(), uint64_t(c.ue)) << c.bits;
    // Reading exactly 0xFF after the code shows GetUE took the code's full length and nothing
    // more.
    EXPECT_EQ(ue.GetBits(8), 0xFFu) << c.bits;
    TH26XBitstreamReader se(input.data(), input.size());
    EXPECT_EQ(se.GetSE(), c.se) << c.bits;
  }
}

// Plain readers: these codes hold 00 00 03 runs that are not escapes.
TEST(BitstreamReader, ExpGolombCodesUpTo64Bits) {
  const uint64_t values[] = {(uint64_t{1} << 32) - 1, uint64_t{1} << 40, (uint64_t{1} << 60) + 12345,
                             ~uint64_t{0} - 1};
  for (uint64_t value : values) {
    const ExactBytes input(TBitWriter().Bits(0x5, 3).UE(value).Bits(0x3, 2).Trailing().Get());
    TBitstreamReader reader(input.data(), input.size());
    EXPECT_EQ(reader.GetBits(3), 0x5u);
    EXPECT_EQ(reader.GetUE(), value);
    EXPECT_EQ(reader.GetBits(2), 0x3u);
  }
  // SE maps INT64_MAX to ue 2^64 - 3 and -INT64_MAX to ue 2^64 - 2, both within those 64-bit
  // codes.
  const ExactBytes extremes(TBitWriter().SE(INT64_MAX).SE(-INT64_MAX).Trailing().Get());
  TBitstreamReader reader(extremes.data(), extremes.size());
  EXPECT_EQ(reader.GetSE(), INT64_MAX);
  EXPECT_EQ(reader.GetSE(), -INT64_MAX);
}

TEST(BitstreamReader, CodesTooLongFor64BitsAreRefused) {
  // 64 leading zeros, one more than the longest code above, with 64 bits behind the 1: the reader
  // refuses the code with EBitstreamInvalidValue although enough data follows.
  const ExactBytes input(TBitWriter().Zeros(64).Bits(1, 1).Zeros(64).Get());
  TH26XBitstreamReader reader(input.data(), input.size());
  EXPECT_THROW(reader.GetUE(), EBitstreamInvalidValue);
}

}  // namespace
}  // namespace ostravix

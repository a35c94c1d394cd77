#include "core/base/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "core/base/base64.h"
#include "core/base/inflate_budget.h"

using namespace ostravix;

namespace {

TBytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  TBytes out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

TEST(CompressionTest, RoundTripsAtTheDefaultLevel) {
  for (size_t n : {size_t(1), size_t(100), size_t(70'000), size_t(1 << 20)}) {
    TBytes data = Random(n, static_cast<unsigned>(n));
    for (size_t i = 0; i < n; i += 3) data[i] = 0;  // something to compress
    const TBytes packed = CompressBytes(data);
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(packed[0], 0x78);  // a zlib header
    EXPECT_EQ(packed[1], 0x9C);  // ... at the default level
    EXPECT_EQ(DecompressBytes(packed), data) << n;
  }
  EXPECT_TRUE(CompressBytes({}).empty());
  EXPECT_TRUE(DecompressBytes({}).empty());
}

TEST(CompressionTest, BadStreamsGiveEmptyResults) {
  TBytes packed = CompressBytes(Random(5000, 1));
  const TBytes truncated(packed.begin(), packed.end() - 10);
  TBytes damaged = packed;
  damaged[packed.size() / 2] ^= 0xFF;
  TBytes withTrailer = packed;
  withTrailer.push_back(0x55);

  EXPECT_TRUE(DecompressBytes(truncated).empty());
  EXPECT_TRUE(DecompressBytes(damaged).empty());
  EXPECT_TRUE(DecompressBytes(Random(300, 2)).empty());
  EXPECT_TRUE(DecompressBytes(TBytes{0x78, 0x9C}).empty());
  EXPECT_EQ(DecompressBytes(withTrailer).size(), 5000u);  // bytes after the end are ignored
}

TEST(CompressionTest, ABombStopsAtTheCap) {
  const TBytes zeros(8 * 1024 * 1024, 0);
  const TBytes bomb = CompressBytes(zeros);
  ASSERT_LT(bomb.size(), 10'000u);
  EXPECT_TRUE(DecompressBytes(bomb, zeros.size() - 1).empty());
  EXPECT_EQ(DecompressBytes(bomb, zeros.size()).size(), zeros.size());  // exactly at the cap

  SetMaxDecompressedSize(1024 * 1024);
  EXPECT_TRUE(DecompressBytes(bomb).empty());
  SetMaxDecompressedSize(kDefaultMaxDecompressedSize);
  EXPECT_EQ(DecompressBytes(bomb).size(), zeros.size());
}

TEST(CompressionTest, TextRoundTripsThroughBase64AsUtf8) {
  for (const char* text : {"a", "Câmera 1 — entrada; 東京; 🚗", "CO:2\nREC1:x"}) {
    const String encoded = CompressTextToBase64(text);
    EXPECT_EQ(DecompressTextFromBase64(encoded), text);
    // The layers are UTF-8, zlib, Base64.
    const TBytes inner = DecompressBytes(Base64ToBytes(encoded));
    EXPECT_EQ(std::string(inner.begin(), inner.end()), text);
  }
  EXPECT_EQ(CompressTextToBase64(""), "");
  EXPECT_EQ(DecompressTextFromBase64(""), "");
  EXPECT_EQ(DecompressTextFromBase64("not base64 at all!"), "");
  EXPECT_EQ(DecompressTextFromBase64("Zm9vYmFy"), "");  // Base64, but no zlib stream
}

}  // namespace

// Under an open budget every stream draws from it as it inflates: what they make together
// is bounded, and a bomb stops one byte past what was left instead of at its own end.
TEST(InflateBudgetTest, StreamsShareTheBudgetAndABombStopsOneBytePastIt) {
  constexpr size_t kLimit = 1 << 20;
  const TBytes a(300'000, 'a');
  const TBytes packedA = CompressBytes(a);
  const TBytes bomb = CompressBytes(TBytes(16 << 20, 0));
  TInflateBudget budget(kLimit);
  EXPECT_EQ(DecompressBytes(packedA), a);
  EXPECT_EQ(DecompressBytes(packedA), a);
  EXPECT_EQ(budget.Used(), 2 * a.size());
  EXPECT_FALSE(budget.Exceeded());

  EXPECT_TRUE(DecompressBytes(bomb).empty());
  EXPECT_TRUE(budget.Exceeded());
  EXPECT_EQ(budget.Used(), kLimit + 1) << "the work done, not the bomb's size";
  // Once passed, every stream fails before inflating anything.
  EXPECT_TRUE(DecompressBytes(packedA).empty());
  EXPECT_EQ(DecompressTextFromBase64(CompressTextToBase64("short")), "");
  EXPECT_EQ(budget.Used(), kLimit + 1);
}

TEST(InflateBudgetTest, AStreamThatEndsExactlyAtTheLimitFits) {
  const TBytes a(100'000, 'a');
  const TBytes packed = CompressBytes(a);
  TInflateBudget budget(a.size());
  EXPECT_EQ(DecompressBytes(packed), a);
  EXPECT_FALSE(budget.Exceeded());
  EXPECT_EQ(budget.Left(), 0u);
  EXPECT_TRUE(DecompressBytes(CompressBytes(TBytes{1})).empty());
  EXPECT_TRUE(budget.Exceeded());
}

// What a stream inflates before it fails is work done all the same: it counts.
TEST(InflateBudgetTest, AStreamThatFailsCountsWhatItInflatedAndFailsOnlyItself) {
  const TBytes a(100'000, 'a');
  const TBytes packed = CompressBytes(a);
  const TBytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
  TInflateBudget budget(1 << 20);
  EXPECT_TRUE(DecompressBytes(packed, a.size() - 1).empty());
  EXPECT_EQ(budget.Used(), a.size()) << "one byte past the stream's cap";
  EXPECT_TRUE(DecompressBytes(truncated).empty());
  const size_t brokenOff = budget.Used() - a.size();
  EXPECT_GT(brokenOff, 0u);
  EXPECT_FALSE(budget.Exceeded());
  EXPECT_EQ(DecompressBytes(packed), a);
  EXPECT_EQ(budget.Used(), 2 * a.size() + brokenOff);
}

// A budget opened while another is open bounds its part more tightly, never more loosely:
// what is inflated under it is charged to the outer too, and a stream stops one byte past
// the least that any of them has left.
TEST(InflateBudgetTest, AnInnerBudgetCannotLiftTheOuterBound) {
  const TBytes a(100'000, 'a');
  const TBytes packed = CompressBytes(a);
  {
    TInflateBudget outer(a.size() + a.size() / 2);
    TInflateBudget inner(16 * a.size());
    EXPECT_EQ(DecompressBytes(packed), a);
    EXPECT_EQ(outer.Left(), a.size() / 2);
    EXPECT_EQ(inner.Left(), a.size() / 2) << "the least left on the chain";
    EXPECT_TRUE(DecompressBytes(packed).empty());
    EXPECT_EQ(outer.Used(), a.size() + a.size() / 2 + 1) << "one byte past the outer's bound";
    EXPECT_EQ(inner.Used(), outer.Used());
    EXPECT_TRUE(outer.Exceeded());
    EXPECT_TRUE(inner.Exceeded());
  }
  TInflateBudget outer(4 * a.size());
  {
    TInflateBudget inner(a.size() / 2);
    EXPECT_EQ(OpenInflateBudget(), &inner);
    EXPECT_TRUE(DecompressBytes(packed).empty());
    EXPECT_TRUE(inner.Exceeded());
    EXPECT_FALSE(outer.Exceeded()) << "the outer's bound holds";
    EXPECT_EQ(outer.Used(), a.size() / 2 + 1);
  }
  EXPECT_EQ(OpenInflateBudget(), &outer);
  EXPECT_EQ(DecompressBytes(packed), a);
  EXPECT_EQ(outer.Used(), a.size() + a.size() / 2 + 1);
}

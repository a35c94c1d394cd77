/*
 * Exercises TBuffer, a byte buffer that supports cutting bytes from its front, inserting,
 * rewriting and packing bits, together with TTimestampedBuffer and TBufferTimestampDataList, which
 * tag byte ranges with a TDateTime. Most tests read the buffer back through Content and check both
 * the logical size and the physical capacity. The capacity is required to equal exactly the
 * largest size reached, even though the storage may move. Tests about growth or shrink timing
 * install a FakeTickClock through ScopedTickClock, so the one-minute shrink rule can be stepped in
 * milliseconds. Each parameterized suite names its tests after the case labels.
 */
#include "core/threading/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/threading/timestamped_buffer.h"
#include "platform/tick_clock.h"

using namespace ostravix;

namespace {

// Reads the in-use bytes starting at Data(). It relies on Data() pointing at the first live byte,
// even after cuts from the front.
std::string Content(const TBuffer& b) {
  return std::string(reinterpret_cast<const char*>(b.Data()), static_cast<size_t>(b.GetSize()));
}

// Appends through the pointer-and-length overload, with the string length cast to int.
void Append(TBuffer& b, const std::string& s) { b.AppendBuffer(s.data(), static_cast<int>(s.size())); }

// Capacity grows to exactly the bytes appended (10), and DeleteBuffer(4) drops the first four
// bytes while the capacity stays at 10.
TEST(BufferTest, GrowsExactlyAndDeleteKeepsCapacity) {
  TBuffer b;
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetPhysicalSize(), 0);
  Append(b, "0123456789");
  EXPECT_EQ(b.GetSize(), 10);
  EXPECT_EQ(b.GetPhysicalSize(), 10);
  b.DeleteBuffer(4);
  EXPECT_EQ(b.GetSize(), 6);
  EXPECT_EQ(b.GetPhysicalSize(), 10);
  EXPECT_EQ(Content(b), "456789");
  EXPECT_EQ(b.GetBytes(), TBytes({'4', '5', '6', '7', '8', '9'}));
}

// One DeleteBuffer length, paired with what must remain of "ABCDE".
struct DeleteCase {
  int len;
  const char* rest;
};

class BufferDeleteTest : public testing::TestWithParam<DeleteCase> {};

// Negative and zero lengths delete nothing, and lengths past the end empty the buffer. In every
// case the 5-byte capacity is kept.
TEST_P(BufferDeleteTest, LengthIsClampedToTheContent) {
  TBuffer b;
  Append(b, "ABCDE");
  b.DeleteBuffer(GetParam().len);
  EXPECT_EQ(Content(b), GetParam().rest);
  EXPECT_EQ(b.GetPhysicalSize(), 5);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BufferDeleteTest,
                         testing::Values(DeleteCase{-3, "ABCDE"}, DeleteCase{0, "ABCDE"},
                                         DeleteCase{2, "CDE"}, DeleteCase{5, ""},
                                         DeleteCase{99, ""}));

// A zero length, or an empty source buffer, leaves the content untouched. A real rewrite replaces
// all of it (3 bytes) without shrinking the 5-byte capacity.
TEST(BufferTest, RewriteWithNothingKeepsTheOldContent) {
  TBuffer b;
  Append(b, "ABCDE");
  b.RewriteBuffer("xyz", 0);
  EXPECT_EQ(Content(b), "ABCDE");
  TBuffer empty;
  b.RewriteFromBuffer(empty);
  EXPECT_EQ(Content(b), "ABCDE");
  b.RewriteBuffer("xyz", 3);
  EXPECT_EQ(Content(b), "xyz");
  EXPECT_EQ(b.GetPhysicalSize(), 5);
}

// AddBuffer(data, position, length) inserts before the position, so 0 prepends and GetSize()
// appends.
TEST(BufferTest, AddInsertsAtAPosition) {
  TBuffer b;
  Append(b, "ABCDE");
  b.AddBuffer("12", 2, 2);
  EXPECT_EQ(Content(b), "AB12CDE");
  b.AddBuffer("<", 0, 1);
  b.AddBuffer(">", b.GetSize(), 1);
  EXPECT_EQ(Content(b), "<AB12CDE>");
}

// Position -5 acts as 0, and 1000 acts as the end of the 3-byte content.
TEST(BufferTest, OutOfRangeInsertPositionsAreClamped) {
  TBuffer b;
  Append(b, "ABC");
  b.AddBuffer("x", -5, 1);
  b.AddBuffer("y", 1000, 1);
  EXPECT_EQ(Content(b), "xABCy");
}

TEST(BufferTest, AppendsAfterCutsFromTheFrontKeepTheOrder) {
  // The receive path: frames cut from the front while more bytes arrive.
  TBuffer b;
  std::string expected;
  // Each chunk is 1 to 7 copies of one letter. Every third step cuts half the content, otherwise
  // one byte, so the live region keeps advancing while appends land behind it. A std::string
  // mirrors the same edits.
  for (int i = 0; i < 200; ++i) {
    const std::string chunk(static_cast<size_t>(i % 7 + 1), static_cast<char>('a' + i % 26));
    Append(b, chunk);
    expected += chunk;
    // Integer halving, so with 5 bytes the cut is 2.
    const int cut = i % 3 == 0 ? b.GetSize() / 2 : 1;
    b.DeleteBuffer(cut);
    expected.erase(0, static_cast<size_t>(cut));
    ASSERT_EQ(Content(b), expected) << "step " << i;
  }
  // A final insert at position 1 checks that insertion also respects the shifted start.
  b.AddBuffer("!", 1, 1);
  expected.insert(1, 1, '!');
  EXPECT_EQ(Content(b), expected);
}

// The source may lie inside the buffer itself, so each call must read the old bytes before the
// storage is moved or overwritten.
TEST(BufferTest, AppendFromItselfDoublesTheContent) {
  TBuffer b;
  Append(b, "abc");
  b.AppendFromBuffer(b);
  EXPECT_EQ(Content(b), "abcabc");
  // Copies "bc" (Data()+1, two bytes) to the front: "bc" + "abcabc".
  b.AddBuffer(b.Data() + 1, 0, 2);
  EXPECT_EQ(Content(b), "bcabcabc");
  // Data()+6 points at the last two bytes, "bc", of "bcabcabc".
  b.RewriteBuffer(b.Data() + 6, 2);
  EXPECT_EQ(Content(b), "bc");
}

// An empty TBytes append adds nothing, and AppendFromBuffer copies the other buffer's content
// after the existing byte 9.
TEST(BufferTest, AppendBytesAndFromAnotherBuffer) {
  TBuffer a;
  a.AppendBuffer(TBytes{1, 2, 3});
  a.AppendBuffer(TBytes{});
  TBuffer b;
  b.AppendBuffer(TBytes{9});
  b.AppendFromBuffer(a);
  EXPECT_EQ(b.GetBytes(), TBytes({9, 1, 2, 3}));
}

// ClearBuffer(false) empties the buffer but keeps the 5-byte storage. ClearBuffer(true) frees it,
// leaving capacity 0 and a null Data().
TEST(BufferTest, ClearKeepsOrReleasesTheMemory) {
  TBuffer b;
  Append(b, "ABCDE");
  b.ClearBuffer(false);
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetPhysicalSize(), 5);
  Append(b, "AB");
  b.ClearBuffer(true);
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetPhysicalSize(), 0);
  EXPECT_EQ(b.Data(), nullptr);
}

// SetSize clamps negatives to 0, grows the capacity exactly and never shrinks it.
// IncreasePhysicalBufferMemory adds its argument to the capacity (8 + 4 = 12), ignores zero or
// negative amounts, and leaves the size alone.
TEST(BufferTest, SetSizeAndIncreaseGrowWithoutShrinking) {
  TBuffer b;
  b.SetSize(-4);
  EXPECT_EQ(b.GetSize(), 0);
  b.SetSize(8);
  EXPECT_EQ(b.GetSize(), 8);
  EXPECT_EQ(b.GetPhysicalSize(), 8);
  b.SetSize(2);
  EXPECT_EQ(b.GetPhysicalSize(), 8);
  b.IncreasePhysicalBufferMemory(0);
  b.IncreasePhysicalBufferMemory(-1);
  EXPECT_EQ(b.GetPhysicalSize(), 8);
  b.IncreasePhysicalBufferMemory(4);
  EXPECT_EQ(b.GetPhysicalSize(), 12);
  EXPECT_EQ(b.GetSize(), 2);
}

// After cutting 5 of 8 bytes, three remain. Growing to 6 fits within capacity 8, so the capacity
// stays 8 and the three bytes must then sit at Data().
TEST(BufferTest, SetSizeAfterACutKeepsTheContentAtTheStart) {
  TBuffer b;
  Append(b, "ABCDEFGH");
  b.DeleteBuffer(5);
  b.SetSize(6);  // fits the capacity, not the room behind the cut
  EXPECT_EQ(b.GetPhysicalSize(), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), 3), "FGH");
}

// Filling a buffer piece by piece must not copy everything it holds at every piece: the
// storage moves a few times (it grows geometrically) while the capacity stays exact.
struct GrowthCase {
  const char* label;
  // Performs one growth step on the buffer.
  std::function<void(TBuffer&)> grow;
  int cut;  // bytes cut from the front after each growth
};

class BufferGrowthTest : public testing::TestWithParam<GrowthCase> {};

// Over 4000 steps, moved adds up the content size whenever Data() changed by anything other than
// the cut, which happens when the storage was reallocated or compacted. The 2x bound holds only if
// such moves are rare. The clock stays at 0, so no time-based shrink fires, and the capacity must
// always equal the largest size reached.
TEST_P(BufferGrowthTest, PiecemealGrowthCopiesEachByteAFewTimesAndKeepsTheCapacityExact) {
  FakeTickClock clock(0);
  ScopedTickClock installed(clock);
  TBuffer b;
  int64_t added = 0, moved = 0;
  int largest = 0;
  for (int i = 0; i < 4000; ++i) {
    // A null Data() before the first growth is not counted as a move.
    const uint8_t* before = b.Data();
    const int sizeBefore = b.GetSize();
    GetParam().grow(b);
    added += b.GetSize() - sizeBefore;
    largest = std::max(largest, b.GetSize());
    b.DeleteBuffer(GetParam().cut);
    // Unmoved, the content starts where it did, past the cut.
    if (before && b.Data() != before + GetParam().cut) moved += b.GetSize();
    ASSERT_EQ(b.GetPhysicalSize(), largest) << "step " << i;
  }
  EXPECT_LE(moved, 2 * added) << "added " << added;
}

// A 1000-byte payload shared by the growth and reserve tests.
const std::string kKilobyte(1000, 'k');

// The ReceiveQueue cases cut 100 or 990 bytes of each 1000 added, so the content stays small while
// the front keeps advancing. PutBits adds one byte per step.
INSTANTIATE_TEST_SUITE_P(
    Steps, BufferGrowthTest,
    testing::Values(GrowthCase{"Append", [](TBuffer& b) { Append(b, kKilobyte); }, 0},
                    GrowthCase{"InsertAtTheEnd", [](TBuffer& b) { b.AddBuffer(kKilobyte.data(), b.GetSize(), 1000); }, 0},
                    GrowthCase{"PutBits", [](TBuffer& b) { b.PutBits(0xA5, 8); }, 0},
                    GrowthCase{"SetSize", [](TBuffer& b) { b.SetSize(b.GetSize() + 1000); }, 0},
                    GrowthCase{"ReceiveQueue", [](TBuffer& b) { Append(b, kKilobyte); }, 100},
                    GrowthCase{"ReceiveQueueCuttingMost", [](TBuffer& b) { Append(b, kKilobyte); }, 990}),
    [](const auto& info) { return std::string(info.param.label); });

// At 70 s, more than a minute after creation, Reserve(4000) grows to exactly 4000 and restarts the
// minute. The appends that follow (4 + 3000 = 3004 bytes) therefore neither move nor shrink the
// storage, and a smaller Reserve never lowers the capacity.
TEST(BufferTest, ReserveGrowsOnceAndRestartsTheMinute) {
  FakeTickClock clock(0);
  ScopedTickClock installed(clock);
  TBuffer b;
  Append(b, "head");
  clock.Advance(70000);
  b.Reserve(4000);
  EXPECT_EQ(b.GetPhysicalSize(), 4000);
  EXPECT_EQ(Content(b), "head");
  const uint8_t* data = b.Data();
  for (int i = 0; i < 3; ++i) Append(b, kKilobyte);  // fits: no move and no shrink
  EXPECT_EQ(b.Data(), data);
  EXPECT_EQ(b.GetPhysicalSize(), 4000);
  b.Reserve(100);
  EXPECT_EQ(b.GetPhysicalSize(), 4000);
  EXPECT_EQ(b.GetSize(), 3004);
}

// A buffer one large frame grew gives its storage back, keeping what it holds; one whose
// storage is within the bound, or whose content is not, keeps it.
struct ShrinkCase {
  const char* label;
  int storage;  // reserved first
  int content;  // then held
  bool givenBack;
  int capacity;  // after
};

// Prints the case by its label in gtest output rather than as raw struct bytes.
void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.label; }

class BufferShrinkTest : public testing::TestWithParam<ShrinkCase> {};

// kBound is 4 MiB. Storage strictly above the bound, with content within it, is cut to exactly the
// content size: 60 MiB holding 1000 bytes ends at 1000, and an empty buffer ends at 0 with a null
// Data(). Storage equal to the bound, or content above it, is kept, and ShrinkAbove returns false.
TEST_P(BufferShrinkTest, GivesBackStorageAboveTheBoundKeepingTheContent) {
  constexpr int kBound = 4 << 20;
  const ShrinkCase& c = GetParam();
  TBuffer b;
  b.Reserve(c.storage);
  std::string content(size_t(c.content), 'x');
  // Distinct first and last bytes reveal a shifted or truncated copy.
  if (!content.empty()) content.front() = 'a', content.back() = 'z';
  Append(b, content);
  EXPECT_EQ(b.ShrinkAbove(kBound), c.givenBack);
  EXPECT_EQ(b.GetPhysicalSize(), c.capacity);
  EXPECT_EQ(Content(b), content);
  EXPECT_EQ(b.Data() == nullptr, c.capacity == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BufferShrinkTest,
    testing::Values(ShrinkCase{"SixtyMiBEmpty", 60 << 20, 0, true, 0},
                    ShrinkCase{"SixtyMiBHoldingTheNextFramesHead", 60 << 20, 1000, true, 1000},
                    ShrinkCase{"JustAboveTheBound", (4 << 20) + 1, 10, true, 10},
                    ShrinkCase{"AtTheBound", 4 << 20, 10, false, 4 << 20},
                    ShrinkCase{"ContentAboveTheBound", 6 << 20, 5 << 20, false, 6 << 20}),
    [](const auto& info) { return std::string(info.param.label); });

// Writing up to the capacity from Data() must stay inside the storage, whatever was cut
// from the front (AddressSanitizer sees a write past it).
struct RoomCase {
  const char* label;
  std::function<void(TBuffer&)> prepare;
  std::string content;  // what is left in use
  int capacity;
};

class BufferRoomTest : public testing::TestWithParam<RoomCase> {};

// Writes '#' from the end of the content up to the capacity, then extends the size over those
// bytes. This stays in bounds only if Data() plus the capacity lies inside the storage.
TEST_P(BufferRoomTest, DataHasRoomForTheWholeCapacityAfterCuts) {
  TBuffer b;
  GetParam().prepare(b);
  ASSERT_EQ(Content(b), GetParam().content);
  ASSERT_EQ(b.GetPhysicalSize(), GetParam().capacity);
  const int size = b.GetSize();
  std::memset(b.Data() + size, '#', static_cast<size_t>(b.GetPhysicalSize() - size));
  b.SetSize(b.GetPhysicalSize());
  EXPECT_EQ(Content(b), GetParam().content + std::string(static_cast<size_t>(GetParam().capacity - size), '#'));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, BufferRoomTest,
    testing::Values(RoomCase{"CutOfLessThanHalf",
                             [](TBuffer& b) {
                               Append(b, "0123456789");
                               b.DeleteBuffer(4);
                             },
                             "456789", 10},
                    RoomCase{"CutOfMoreThanHalf",
                             [](TBuffer& b) {
                               Append(b, "0123456789");
                               b.DeleteBuffer(8);
                             },
                             "89", 10},
                    RoomCase{"ManySmallCuts",
                             [](TBuffer& b) {
                               Append(b, std::string(60, '-') + "rest");
                               // Sixty one-byte cuts from 64 bytes leave "rest", with the capacity
                               // still 64.
                               for (int i = 0; i < 60; ++i) b.DeleteBuffer(1);
                             },
                             "rest", 64},
                    RoomCase{"CutAfterExplicitGrowth",
                             [](TBuffer& b) {
                               Append(b, "0123456789");
                               // Capacity becomes 10 + 20 = 30 before the cut.
                               b.IncreasePhysicalBufferMemory(20);
                               b.DeleteBuffer(3);
                             },
                             "3456789", 30},
                    RoomCase{"CutAfterSetSize",
                             [](TBuffer& b) {
                               // Grows the empty buffer to 16 bytes, whose content is then written
                               // directly through Data().
                               b.SetSize(16);
                               std::memcpy(b.Data(), "ABCDEFGHIJKLMNOP", 16);
                               b.DeleteBuffer(5);
                             },
                             "FGHIJKLMNOP", 16},
                    RoomCase{"CutThenGrowth",
                             [](TBuffer& b) {
                               Append(b, "0123456789");
                               b.DeleteBuffer(4);
                               // Six bytes remain after the cut, and appending 8 more needs 14.
                               // That exceeds the capacity of 10, so the capacity becomes exactly
                               // 14.
                               Append(b, "abcdefgh");
                             },
                             "456789abcdefgh", 14}),
    [](const auto& info) { return std::string(info.param.label); });

// Starts at tick 1000 with 1 MiB appended, then cuts down to 10 bytes. At exactly 60000 ms an
// append does not shrink, and one millisecond later DeleteBuffer and SetSize still do not. The
// next append then reallocates to exactly the new size: 10 + 'x' + 'y' = 12.
TEST(BufferTest, ShrinksAtTheFirstFittingResizeAfterAMinute) {
  FakeTickClock clock(1000);
  ScopedTickClock installed(clock);
  TBuffer b;
  b.AppendBuffer(TBytes(1 << 20, 7));
  b.DeleteBuffer((1 << 20) - 10);
  EXPECT_EQ(b.GetPhysicalSize(), 1 << 20);

  clock.Advance(60000);
  Append(b, "x");  // exactly a minute: not yet
  EXPECT_EQ(b.GetPhysicalSize(), 1 << 20);
  clock.Advance(1);
  b.DeleteBuffer(0);
  b.SetSize(b.GetSize());  // neither deleting nor setting the size shrinks
  EXPECT_EQ(b.GetPhysicalSize(), 1 << 20);
  Append(b, "y");
  EXPECT_EQ(b.GetSize(), 12);
  EXPECT_EQ(b.GetPhysicalSize(), 12);
  EXPECT_EQ(b.GetBytes(), TBytes({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 'x', 'y'}));

  // The shrink restarted the minute.
  clock.Advance(30000);
  // Only 30 s after the shrink, this cut and append stay within the 12-byte capacity.
  b.DeleteBuffer(10);
  Append(b, "z");
  EXPECT_EQ(b.GetPhysicalSize(), 12);
}

// The growth at 50 s resets the timer, so an append 20 s later fits in the 10-byte storage and
// keeps it, even though 70 s have passed since creation.
TEST(BufferTest, GrowthRestartsTheMinute) {
  FakeTickClock clock(0);
  ScopedTickClock installed(clock);
  TBuffer b;
  clock.Advance(50000);
  Append(b, "0123456789");  // growth at 50 s
  b.DeleteBuffer(8);
  clock.Advance(20000);  // 70 s since creation, 20 s since growth
  Append(b, "a");
  EXPECT_EQ(b.GetPhysicalSize(), 10);
}

// Bits are packed from the high end of each byte. 101, then 1, then eight ones give 1011 1111 1111
// 0000, which is 0xBF 0xF0, with 4 bits used in the last byte. A partial byte already counts in
// GetSize.
TEST(BufferTest, PutBitsPacksMostSignificantFirst) {
  TBuffer b;
  b.PutBits(5, 3);
  EXPECT_EQ(b.GetSize(), 1);
  b.PutBits(1, 1);
  EXPECT_EQ(b.GetSize(), 1);
  b.PutBits(0xFF, 8);
  EXPECT_EQ(b.GetBytes(), TBytes({0xBF, 0xF0}));
  EXPECT_EQ(b.GetBitPosition(), 4);
}

struct BitsCase {
  const char* label;
  // Each pair is the value and bit count of one PutBits call.
  std::vector<std::pair<uint32_t, int>> puts;
  TBytes bytes;
  int bitPosition;
};

class PutBitsTest : public testing::TestWithParam<BitsCase> {};

TEST_P(PutBitsTest, GivesTheBytes) {
  TBuffer b;
  for (auto [value, count] : GetParam().puts) b.PutBits(value, count);
  EXPECT_EQ(b.GetBytes(), GetParam().bytes);
  EXPECT_EQ(b.GetBitPosition(), GetParam().bitPosition);
}

// Unaligned16: a 1 followed by 0xABCD (1010 1011 1100 1101) gives 1101 0101, 1110 0110, 1000 0000,
// which is 0xD5 0xE6 0x80. Only the low count bits of a value are used, and counts of 0, -3 and 33
// add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutBitsTest,
    testing::Values(
        BitsCase{"Full32", {{0x12345678, 32}}, {0x12, 0x34, 0x56, 0x78}, 0},
        BitsCase{"HighBitsOfValueIgnored", {{0xFFFFFF01, 4}}, {0x10}, 4},
        BitsCase{"Full32AfterSevenBits", {{0, 7}, {0xFFFFFFFF, 32}}, {0x01, 0xFF, 0xFF, 0xFF, 0xFE}, 7},
        BitsCase{"Unaligned16", {{1, 1}, {0xABCD, 16}}, {0xD5, 0xE6, 0x80}, 1},
        BitsCase{"ExactByteFill", {{3, 2}, {0x3F, 6}, {1, 1}}, {0xFF, 0x80}, 1},
        BitsCase{"OutOfRangeCountsAddNothing", {{1, 0}, {1, -3}, {1, 33}}, {}, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// After the buffer is emptied, PutBits starts on a fresh byte: a bit position left over
// from the old content would have it complete a byte before the storage.
struct EmptyingCase {
  const char* label;
  std::function<void(TBuffer&)> empty;
};

class BufferEmptyingTest : public testing::TestWithParam<EmptyingCase> {};

// After "abc" plus three bits, the bit position is 3. Every way of emptying must reset it, so the
// next 1 and 11 form a new byte 1110 0000 = 0xE0.
TEST_P(BufferEmptyingTest, PutBitsStartsAFreshByte) {
  TBuffer b;
  Append(b, "abc");
  b.PutBits(5, 3);
  ASSERT_EQ(b.GetBitPosition(), 3);
  GetParam().empty(b);
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetBitPosition(), 0);
  b.PutBits(1, 1);
  b.PutBits(0x3, 2);
  EXPECT_EQ(b.GetBytes(), TBytes({0xE0}));
  EXPECT_EQ(b.GetBitPosition(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BufferEmptyingTest,
    testing::Values(EmptyingCase{"SetSizeZero", [](TBuffer& b) { b.SetSize(0); }},
                    EmptyingCase{"SetSizeNegative", [](TBuffer& b) { b.SetSize(-1); }},
                    EmptyingCase{"SetSizeZeroAfterACut",
                                 [](TBuffer& b) {
                                   // Adds a cut and two more bits before emptying, so the reset is
                                   // checked with the front moved.
                                   b.DeleteBuffer(2);
                                   b.PutBits(1, 2);
                                   b.SetSize(0);
                                 }},
                    EmptyingCase{"DeleteEverything", [](TBuffer& b) { b.DeleteBuffer(b.GetSize()); }},
                    EmptyingCase{"ClearKeepingMemory", [](TBuffer& b) { b.ClearBuffer(false); }},
                    EmptyingCase{"ClearReleasingMemory", [](TBuffer& b) { b.ClearBuffer(true); }}),
    [](const auto& info) { return std::string(info.param.label); });

// A byte-level append closes the partial byte: the lone bit becomes 0x80, 0x55 follows whole, and
// the next bit starts a fresh byte.
TEST(BufferTest, OtherOperationsCompleteTheLastByte) {
  TBuffer b;
  b.PutBits(1, 1);
  EXPECT_EQ(b.GetBitPosition(), 1);
  b.AppendBuffer(TBytes{0x55});
  EXPECT_EQ(b.GetBitPosition(), 0);
  b.PutBits(1, 1);
  EXPECT_EQ(b.GetBytes(), TBytes({0x80, 0x55, 0x80}));
}

// TTimestampedBuffer refuses PutBits by throwing Exception with exactly this message.
TEST(TimestampedBufferTest, PutBitsIsNotSupported) {
  TTimestampedBuffer b;
  try {
    b.PutBits(1, 1);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "PutBits is not supported in TTimestampedBuffer");
  }
}

// 100 bytes at t1, then 50 at t2. Cutting 120 removes all of the t1 run, so position 0 reads t2.
// Cutting 60 leaves 40 t1 bytes (positions 0 to 39) before the t2 run starting at 40.
TEST(TimestampedBufferTest, CutsKeepTheTimestampOfTheRemainingBytes) {
  const TDateTime t1(45000.25), t2(45000.5);
  const TBytes hundred(100, 1), fifty(50, 2);
  for (int cut : {120, 60}) {
    TTimestampedBuffer b;
    b.AppendBuffer(hundred.data(), 100, t1);
    b.AppendBuffer(fifty.data(), 50, t2);
    b.DeleteBuffer(cut);
    if (cut == 120) {
      EXPECT_EQ(b.GetTimestamp(0), t2);
    } else {
      EXPECT_EQ(b.GetTimestamp(0), t1);
      EXPECT_EQ(b.GetTimestamp(39), t1);
      EXPECT_EQ(b.GetTimestamp(40), t2);
    }
  }
}

// Deleting every byte removes all entries, and any position, even -1, then reads the default
// TDateTime.
TEST(TimestampedBufferTest, CuttingEverythingLeavesNoTimestamp) {
  TTimestampedBuffer b;
  b.AppendBuffer("abc", 3, TDateTime(1.0));
  b.DeleteBuffer(3);
  EXPECT_EQ(b.Timestamps().Count(), 0);
  EXPECT_EQ(b.GetTimestamp(0), TDateTime());
  EXPECT_EQ(b.GetTimestamp(-1), TDateTime());
}

// Inserting 2 bytes at position 2 splits the t1 run. The inserted bytes read t3, positions 4 and 5
// read t1 again, and the t2 run shifts from 4 to 6.
TEST(TimestampedBufferTest, InsertedBytesCarryTheirTimestampAndTheRestKeepsItsOwn) {
  const TDateTime t1(10.0), t2(20.0), t3(30.0);
  TTimestampedBuffer b;
  b.AppendBuffer("AAAA", 4, t1);
  b.AppendBuffer("BBBB", 4, t2);
  b.AddBuffer("xx", 2, 2, t3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), 10), "AAxxAABBBB");
  const TDateTime expected[] = {t1, t1, t3, t3, t1, t1, t2, t2, t2, t2};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.GetTimestamp(i), expected[i]) << i;

  // At an entry's own position nothing after it needs restoring.
  b.AddBuffer("y", 6, 1, t3);
  // Position 6 was exactly where the t2 run began, so after the insert position 7 still reads t2.
  EXPECT_EQ(b.GetTimestamp(6), t3);
  EXPECT_EQ(b.GetTimestamp(7), t2);
}

// The first four bytes have no entry. Inserting at 1 leaves a single entry (5.0), so byte 0 reads
// the default and every position from 1 on, including the shifted original bytes, reads 5.0.
TEST(TimestampedBufferTest, InsertBeforeAnyTimestampAddsNoRestoreEntry) {
  TTimestampedBuffer b;
  b.AppendBuffer("AAAA", 4);  // untimed bytes
  b.AddBuffer("x", 1, 1, TDateTime(5.0));
  EXPECT_EQ(b.Timestamps().Count(), 1);
  EXPECT_EQ(b.GetTimestamp(0), TDateTime());
  EXPECT_EQ(b.GetTimestamp(1), TDateTime(5.0));
  EXPECT_EQ(b.GetTimestamp(4), TDateTime(5.0));
}

// Clearing also empties the timestamp list, so later bytes read only their own timestamp.
TEST(TimestampedBufferTest, ClearEmptiesTheList) {
  TTimestampedBuffer b;
  b.AppendBuffer("AB", 2, TDateTime(1.0));
  b.ClearBuffer(false);
  EXPECT_EQ(b.Timestamps().Count(), 0);
  b.AppendBuffer("C", 1, TDateTime(2.0));
  EXPECT_EQ(b.GetTimestamp(0), TDateTime(2.0));
}

// Add keeps entries ordered by position: the entry added at 0 comes first, and at position 10 the
// later-added 3.0 wins over 1.0. Position 9 falls back to the entry at 0.
TEST(TimestampDataListTest, KeepsPositionOrderAndLaterEntriesWinTies) {
  TBufferTimestampDataList list;
  list.Add(10, TDateTime(1.0));
  list.Add(0, TDateTime(2.0));
  list.Add(10, TDateTime(3.0));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0].Position, 0);
  EXPECT_EQ(list.GetTimestamp(9), TDateTime(2.0));
  EXPECT_EQ(list.GetTimestamp(10), TDateTime(3.0));

  // MovePosition(5, 4) moves an entry at 10 to 14, and DeleteTimestamps(14, 1) drops the count
  // from 3 to 1. A position before every entry, -1, reads the default TDateTime.
  list.MovePosition(5, 4);
  EXPECT_EQ(list[1].Position, 14);
  list.DeleteTimestamps(14, 1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetTimestamp(-1), TDateTime());
}

}  // namespace

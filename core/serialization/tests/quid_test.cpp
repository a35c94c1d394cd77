#include "core/serialization/quid.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace ostravix {
namespace {

constexpr const char* kSample = "01234567-89ab-cdef-0123-456789abcdef";
// The sample's stored bytes: the three numbers little-endian, then the eight bytes as shown.
const TBytes kSampleBytes = {0x67, 0x45, 0x23, 0x01, 0xab, 0x89, 0xef, 0xcd,
                             0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

TEST(QUID, TextIsTheGuidFormInLowerCase) {
  EXPECT_EQ(TQUID::Empty().ToString(), "00000000-0000-0000-0000-000000000000");
  TQUID q;
  ASSERT_TRUE(q.FromBytes(kSampleBytes));
  EXPECT_EQ(q.ToString(), kSample);
  EXPECT_EQ(q.ToBytes(), kSampleBytes);
}

TEST(QUID, FromStringReadsEitherCaseAndStopsAtTheFirstBadCharacter) {
  struct Case {
    const char* text;
    bool ok;
    TBytes bytes;
  };
  const TBytes zero(16, 0);
  const Case cases[] = {
      {kSample, true, kSampleBytes},
      {"01234567-89AB-CDEF-0123-456789ABCDEF", true, kSampleBytes},
      {"01234567-89ab-cdef-0123-456789abcde", false, zero},     // 35 characters
      {"01234567-89ab-cdef-0123-456789abcdef0", false, zero},   // 37
      {"", false, zero},
      // "6x" breaks the first number's last pair: the three pairs before it stay.
      {"012345x7-89ab-cdef-0123-456789abcdef", false,
       {0x00, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // No "-" after the first group: the first number is kept.
      {"01234567089ab-cdef-0123-456789abcdef", false,
       {0x67, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // 36 characters, one of them not ASCII.
      {"01234567-89ab-cdef-0123-456789abcdeç", false,
       {0x67, 0x45, 0x23, 0x01, 0xab, 0x89, 0xef, 0xcd, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0}},
      {"{1234567-89ab-cdef-0123-456789abcde}", false, zero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TQUID q;
    q.FromBytes(kSampleBytes);  // cleared first, whatever the text
    EXPECT_EQ(q.FromString(c.text), c.ok);
    EXPECT_EQ(q.ToBytes(), c.bytes);
  }
}

TEST(QUID, BytesOfAnotherLengthAreRefusedAndLeaveItUnchanged) {
  TQUID q = TQUID::CreateNew(kSample);
  EXPECT_FALSE(q.FromBytes(TBytes(15, 1)));
  EXPECT_FALSE(q.FromBytes(TBytes(17, 1)));
  EXPECT_EQ(q.ToString(), kSample);
}

TEST(QUID, EmptinessEqualityAndHashing) {
  TQUID q = TQUID::CreateNew(kSample);
  EXPECT_FALSE(q.IsEmpty());
  EXPECT_EQ(q, TQUID::CreateNew("01234567-89AB-CDEF-0123-456789ABCDEF"));
  EXPECT_NE(q, TQUID::Empty());
  std::unordered_set<TQUID> set{q, TQUID::CreateNew(kSample), TQUID::Empty()};
  EXPECT_EQ(set.size(), 2u);
  q.Clear();
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_TRUE(TQUID::CreateNew("not an identifier").IsEmpty());
}

}  // namespace
}  // namespace ostravix

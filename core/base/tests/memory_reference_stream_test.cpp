/*
 * Tests TMemoryReferenceStream, which reads a caller's buffer in place. Reads stop at the given
 * size, SetData moves the position back to the start of the new memory, and a null pointer gives
 * size zero.
 */
#include "core/base/memory_reference_stream.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostravix;

namespace {

TEST(MemoryReferenceStreamTest, ReadsTheCallersBytesInPlaceAndNothingPastTheEnd) {
  const std::string data = "abcdefg";
  TMemoryReferenceStream stream(data.data(), 5);
  EXPECT_EQ(stream.Memory(), data.data());
  EXPECT_EQ(stream.Size(), 5);
  char out[8] = {};
  EXPECT_EQ(stream.Read(out, 3), 3);
  EXPECT_EQ(std::string(out, 3), "abc");
  // Only two bytes remain before size 5, so the read is cut short, and "fg" past the given size is
  // never read.
  EXPECT_EQ(stream.Read(out, 8), 2);
  EXPECT_EQ(std::string(out, 2), "de");
  EXPECT_EQ(stream.Read(out, 8), 0);
  EXPECT_EQ(stream.Position(), 5);
}

TEST(MemoryReferenceStreamTest, SetDataRestartsAtTheNewMemory) {
  const std::string first = "12345", second = "xy";
  TMemoryReferenceStream stream(first.data(), 5);
  char out[8] = {};
  stream.Read(out, 4);
  stream.SetData(second.data(), 2);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Read(out, 8), 2);
  EXPECT_EQ(std::string(out, 2), "xy");
  stream.SetData(nullptr, 10);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Read(out, 8), 0);
}

TEST(MemoryReferenceStreamTest, SeeksFromEachOrigin) {
  const std::string data = "0123456789";
  TMemoryReferenceStream stream(data.data(), 10);
  EXPECT_EQ(stream.Seek(4, soBeginning), 4);
  EXPECT_EQ(stream.Seek(2, soCurrent), 6);
  EXPECT_EQ(stream.Seek(-3, soEnd), 7);
  char c = 0;
  EXPECT_EQ(stream.Read(&c, 1), 1);
  EXPECT_EQ(c, '7');
  // Seeking past the end is allowed and returns 15, but reads there give nothing; seeking before
  // the start clamps to 0.
  EXPECT_EQ(stream.Seek(5, soEnd), 15);
  EXPECT_EQ(stream.Read(&c, 1), 0);
  EXPECT_EQ(stream.Seek(-50, soCurrent), 0);
}

}  // namespace

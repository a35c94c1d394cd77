/*
 * Tests TMemoryStream, a growable buffer with one position shared by reads and writes. Writes
 * overwrite in place and extend the size when they run past it, and SetSize cuts or grows the data
 * while pulling the position back inside.
 */
#include "core/base/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ostravix;

namespace {

TEST(MemoryStream, WritesGrowAndReadsFollowThePosition) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Memory(), nullptr);
  EXPECT_EQ(stream.Write("abcdef", 6), 6);
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_EQ(stream.Seek(2, soBeginning), 2);
  EXPECT_EQ(stream.Write("XY", 2), 2);  // overwrites in place
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.Seek(-1, soEnd), 5);
  EXPECT_EQ(stream.Write("123", 3), 3);  // runs past the end
  // The seek to 5 followed by a three-byte write replaced "f" and grew the size from 6 to 8.
  EXPECT_EQ(std::memcmp(stream.Memory(), "abXYe123", 8), 0);
  stream.Seek(0, soBeginning);
  char read[16] = {};
  EXPECT_EQ(stream.Read(read, 16), 8);
  EXPECT_EQ(stream.Read(read, 16), 0);
  EXPECT_EQ(stream.Write("x", 0), 0);
  EXPECT_EQ(stream.Write("x", -3), 0);
}

TEST(MemoryStream, SetSizeCutsAndGrowsAndKeepsThePositionInside) {
  TMemoryStream stream;
  stream.Write("abcdef", 6);
  stream.SetSize(3);
  EXPECT_EQ(stream.Size(), 3);
  EXPECT_EQ(stream.Position(), 3);
  stream.SetSize(10);
  EXPECT_EQ(stream.Size(), 10);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(std::memcmp(stream.Memory(), "abc", 3), 0);
  stream.SetSize(-4);
  EXPECT_EQ(stream.Size(), 0);
  stream.Write("q", 1);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
  // The position may sit beyond the size, where reads return zero.
  EXPECT_EQ(stream.Seek(5, soCurrent), 5);
  char c;
  EXPECT_EQ(stream.Read(&c, 1), 0);
  EXPECT_EQ(stream.Seek(-10, soCurrent), 0);
}

}  // namespace

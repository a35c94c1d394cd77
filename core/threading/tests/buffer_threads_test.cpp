#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/threading/buffer.h"
#include "core/threading/timestamped_buffer.h"

using namespace ostravix;

namespace {

// One thread appends numbered records while another cuts whole records from the front,
// as a socket thread and a frame reader share a receive queue.
template <class Buffer>
void AppendAndCutConcurrently() {
  constexpr int kRecords = 20000;
  constexpr int kRecordSize = 4;
  Buffer buffer;
  std::thread writer([&] {
    for (int i = 0; i < kRecords; ++i) buffer.AppendBuffer(&i, kRecordSize);
  });
  int next = 0;
  bool inOrder = true;
  while (next < kRecords) {
    buffer.Lock();
    while (buffer.GetSize() >= kRecordSize) {
      int value = 0;
      std::memcpy(&value, buffer.Data(), kRecordSize);
      inOrder = inOrder && value == next;
      ++next;
      buffer.DeleteBuffer(kRecordSize);
    }
    buffer.Unlock();
    std::this_thread::yield();
  }
  writer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(BufferThreadsTest, AppendAndCutFromTwoThreads) { AppendAndCutConcurrently<TBuffer>(); }

TEST(BufferThreadsTest, TimestampedAppendAndCutFromTwoThreads) {
  AppendAndCutConcurrently<TTimestampedBuffer>();
}

}  // namespace

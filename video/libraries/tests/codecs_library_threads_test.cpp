/*
 * Four threads each create and free a decoder 200 times through counting fakes. The test checks
 * that the wrappers never let two calls into the library overlap, and that every creation is
 * matched by a release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "video/libraries/codecs_library.h"

using namespace ostravix;

namespace {

std::atomic<int> inside{0};
std::atomic<int> overlaps{0};
int created = 0;  // written only under the library lock

void* CountingCreate(int32_t, TVideoDecoderOptions) {
  // fetch_add answers the count before this call, so nonzero means another thread is already
  // inside.
  if (inside.fetch_add(1) != 0) overlaps++;
  ++created;
  std::this_thread::yield();
  inside.fetch_sub(1);
  return &created;
}

void CountingFree(void*) {
  if (inside.fetch_add(1) != 0) overlaps++;
  --created;
  inside.fetch_sub(1);
}

TEST(CodecsLibraryThreads, CodecCreationAndReleaseNeverOverlap) {
  TCodecsEntries entries;
  entries.CreateVideoDecoder = CountingCreate;
  entries.FreeAVCodec = CountingFree;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        FreeCodecsAVCodec(entries, CreateCodecsVideoDecoder(entries, TVideoCodecType::vcH264, DefaultVideoDecoderOptions));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(created, 0);
}

}  // namespace

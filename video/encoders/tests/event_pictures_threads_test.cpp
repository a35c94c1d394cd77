/*
 * Runs four threads at once, each resampling and encoding its own picture twenty times, and counts
 * the decodes that still show the quadrants. Every encode in every thread must succeed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "video/encoders/event_pictures.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/pictures/image_helpers.h"
#include "video/tests/test_pictures.h"

using namespace ostravix;
using namespace ostravix::test;

namespace {

// Sessions encode their event pictures on their own worker threads, all at once.
TEST(EventPicturesThreads, EventPicturesAreEncodedInParallel) {
  ASSERT_TRUE(CodecJPEGLoaded());
  std::vector<std::thread> threads;
  // Each counter is written only by its own thread and read after all the joins.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&good, t] {
      // Widths 64, 72, 80 and 88 with alternating row order, so the threads encode different
      // pictures.
      const TFastDIB bmp = QuadrantPicture(64 + 8 * t, t % 2 ? 48 : -48);
      TFastDIB resized(32, 24, 24);
      for (int i = 0; i < 20; ++i) {
        ResampleBitmap(bmp, resized, 1);
        TBytes jpeg;
        if (EncodeBitmapJPEG(resized, jpeg, -1, -1, false, 70) && DecodeJPEG(jpeg).ShowsQuadrants()) ++good[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good, std::vector<int>(4, 20));
}

}  // namespace

// Handles are independent: several threads encoding and decoding at once, each with its own
// handles, get the same pictures as one thread alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "outside/codec_jpeg.h"

namespace {

constexpr int kWidth = 48, kHeight = 32, kRowLength = (kWidth * 3 + 3) & ~3;

// Encodes a picture that depends on `seed`, decodes it back and answers the decoded pixels.
std::vector<uint8_t> RoundTrip(void* encoder, void* decoder, int seed) {
  std::vector<uint8_t> pixels(size_t(kRowLength) * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * seed);
  std::vector<uint8_t> jpeg(65536);
  int32_t size = int32_t(jpeg.size());
  int32_t w = 0, h = 0;
  std::vector<uint8_t> decoded(pixels.size());
  if (!JPEGEncode(encoder, pixels.data(), kWidth, kHeight, QRV_JPEG_FORMAT_BGR24, 80, jpeg.data(), &size) ||
      !JPEGRead(decoder, jpeg.data(), size, &w, &h) || !JPEGDecode(decoder, jpeg.data(), size, decoded.data())) {
    decoded.clear();
  }
  // A damaged copy on the same handles fails without disturbing anyone else.
  JPEGRead(decoder, jpeg.data(), size / 2, &w, &h);
  return decoded;
}

TEST(CodecJPEGThreads, HandlesWorkInParallel) {
  constexpr int kThreads = 4, kRounds = 10;
  std::vector<std::vector<uint8_t>> expected;
  {
    void* encoder = JPEGCreateEncoder();
    void* decoder = JPEGCreateDecoder();
    for (int t = 0; t < kThreads; ++t) expected.push_back(RoundTrip(encoder, decoder, t + 3));
    JPEGFreeEncoder(encoder);
    JPEGFreeDecoder(decoder);
  }
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      void* encoder = JPEGCreateEncoder();
      void* decoder = JPEGCreateDecoder();
      for (int r = 0; r < kRounds; ++r) mismatches[size_t(t)] += RoundTrip(encoder, decoder, t + 3) != expected[size_t(t)];
      JPEGFreeEncoder(encoder);
      JPEGFreeDecoder(decoder);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_FALSE(expected[size_t(t)].empty());
    EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
  }
}

}  // namespace

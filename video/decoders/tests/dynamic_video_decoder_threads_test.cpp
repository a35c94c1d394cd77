#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "video/decoders/decoder_activation.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/tests/temp_decoder_switches.h"
#include "video/tests/test_pictures.h"

using namespace ostravix;
using namespace ostravix::test;

namespace {

// Sessions decode on their own worker threads, choosing decoders (and so reading the
// switches) at the same time, while another switch is written, so the hive they read is
// replaced again and again.
TEST(DynamicVideoDecoderThreads, SessionsDecodeInParallel) {
  TempDecoderSwitches switches;
  const std::vector<uint8_t> jpeg = EncodeJPEG(QuadrantPicture(48, 32));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (bool on = false; !done.load(); on = !on) TempDecoderSwitches::Write("VideoDecoder_H264_FFMPEG_Activated", on);
  });
  std::vector<std::thread> sessions;
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    sessions.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        TDynamicVideoDecoder decoder;  // a fresh session: the choice runs
        TFastDIB output;
        TVideoFrame frame;
        frame.Data = jpeg.data();
        frame.Len = int32_t(jpeg.size());
        frame.FrameType = uint16_t(i % 2 ? 11 : 1);
        if (decoder.DecodeVideoFrame(frame, &output) == drOK && Near(PixelAt(output, 2, 2), kRed, 24)) ++good[t];
      }
    });
  }
  for (std::thread& s : sessions) s.join();
  done = true;
  writer.join();
  EXPECT_EQ(good, std::vector<int>(4, 15));
}

}  // namespace

// Keeps a copy of every picture a stream parser delivers through its OnFrame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/serialization/video_frame.h"
#include "video/bitstream/tests/bit_writer.h"

namespace ostravix::test {

struct TDeliveredFrame {
  Bytes data;
  double timestamp;
  uint16_t frameType;
};

template <class TParser>
void CollectFrames(TParser& Parser, std::vector<TDeliveredFrame>& Frames) {
  Parser.OnFrame = [&Parser, &Frames](TParser* Sender, const TVideoFrame& Frame) {
    EXPECT_EQ(Sender, &Parser);
    Frames.push_back({Bytes(Frame.Data, Frame.Data + Frame.Len), Frame.Timestamp, Frame.FrameType});
  };
}

}  // namespace ostravix::test

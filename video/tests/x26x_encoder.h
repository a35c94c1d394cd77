// Test pictures encoded by libavcodec's encoders (libx264, libx265, mpeg4, h263), so the
// parser and decoder tests read what real encoders write. This header stays free of
// libavcodec's own headers.
#pragma once

#include <cstdint>
#include <vector>

namespace ostravix::test {

// What the pictures show: a gradient that moves from picture to picture, four still
// quadrants of kQuadrantColours, or a camera-like scene (a sky gradient over a striped
// road, sensor noise, a block driving across).
enum class TTestPattern { Gradient, Quadrants, Scene };

// Top left, top right, bottom left, bottom right, as B, G, R (clear of the studio range's
// ends, so every colour survives a round trip through YUV).
inline constexpr uint8_t kQuadrantColours[4][3] = {
    {40, 40, 200}, {40, 200, 40}, {200, 40, 40}, {190, 190, 190}};

struct TTestEncoding {
  const char* Codec = "libx265";  // or "libx264", "mpeg4", "h263"
  int Width = 0;
  int Height = 0;
  int Frames = 1;
  const char* PixelFormat = "yuv420p";  // libavutil's name: "gray", "yuv444p", "yuv420p10le" ...
  TTestPattern Pattern = TTestPattern::Gradient;
  int KeyInterval = 0;  // pictures from one key frame to the next; 0: the encoder's default
  int BitRate = 0;      // bits per second; 0: the encoder's default
  const char* Preset = "ultrafast";  // libx264's and libx265's
  // When given, the pictures themselves (8-bit I420: Y, then U, then V, each plane packed),
  // one per frame, in place of Pattern; Frames is then their count.
  const std::vector<std::vector<uint8_t>>* Pictures = nullptr;
  int BFrames = 0;  // the most B-frames in a row
};

struct TTestPacket {
  std::vector<uint8_t> Data;
  bool Key = false;
  int64_t DisplayIndex = 0;  // the picture's place in display order
};

// Each picture's packet, in decoding order, with its key-frame flag; with B-frames only
// when asked for.
std::vector<TTestPacket> EncodeTestPackets(const TTestEncoding& Encoding);

// The Annex B bytes of each picture, in decoding order (a key frame carries its parameter
// sets); empty when the encoder is missing or refuses the settings.
std::vector<std::vector<uint8_t>> EncodeTestPictures(const TTestEncoding& Encoding);

// All pictures in one stream.
std::vector<uint8_t> EncodeTestStream(const TTestEncoding& Encoding);

}  // namespace ostravix::test

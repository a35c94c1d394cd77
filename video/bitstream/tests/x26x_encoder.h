// Test pictures encoded by libx264 and libx265 through libavcodec, so the parser tests
// read what real encoders write. This header stays free of libavcodec's own headers.
#pragma once

#include <cstdint>
#include <vector>

namespace ostravix::test {

struct TTestEncoding {
  const char* Codec = "libx265";  // or "libx264"
  int Width = 0;
  int Height = 0;
  int Frames = 1;
  const char* PixelFormat = "yuv420p";  // libavutil's name: "gray", "yuv444p", "yuv420p10le" ...
};

// The Annex B bytes of each picture, in decoding order (a key frame carries its parameter
// sets); empty when the encoder is missing or refuses the settings.
std::vector<std::vector<uint8_t>> EncodeTestPictures(const TTestEncoding& Encoding);

// All pictures in one stream.
std::vector<uint8_t> EncodeTestStream(const TTestEncoding& Encoding);

}  // namespace ostravix::test

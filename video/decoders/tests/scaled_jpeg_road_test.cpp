// A session's road for a JPEG frame, decode and bilinear resize to the engine's 320 x 240,
// with the decoder told the engine's size (a reduced DCT scale) against the full-size
// decode: the engine's pictures differ by little.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "video/decoders/video_decoder_jpeg.h"
#include "video/pictures/image_helpers.h"
#include "video/tests/temp_decoder_switches.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

// A street-camera-like scene: sky and road gradients, lane stripes, dark and bright blocks
// with hard edges, fine texture and sensor noise.
TFastDIB StreetPicture(int width, int height) {
  TFastDIB bmp(width, -height, 24);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bmp.PictureRow(y);
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = int(noise >> 28) - 8;
      const double fx = double(x) / width, fy = double(y) / height;
      int b = int(190 - 80 * fy), g = int(160 - 50 * fy), r = int(120 + 40 * fx);
      if (fy > 0.45) {
        const int texture = int(12 * std::sin(x * 0.21) * std::cos(y * 0.17));
        b = g = r = 95 + texture + (int(fx * 20 + fy * 9) % 2) * 18;
      }
      if (fy > 0.7 && fy < 0.72 && int(fx * 24) % 2 == 0) b = g = r = 235;  // lane stripes
      if (fy > 0.55 && fy < 0.8 && fx > 0.3 && fx < 0.42) b = 40, g = 30, r = 150;  // a car
      if (fy > 0.35 && fy < 0.75 && fx > 0.62 && fx < 0.66) b = 60, g = 90, r = 40;  // a person
      const int v[3] = {b + n, g + n, r + n};
      for (int c = 0; c < 3; ++c) row[3 * x + c] = uint8_t(v[c] < 0 ? 0 : v[c] > 255 ? 255 : v[c]);
    }
  }
  return bmp;
}

// The JPEG a camera sends: 4:2:0 at quality 85.
std::vector<uint8_t> CameraJPEG(const TFastDIB& bmp) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> jpeg;
  if (tjCompress2(handle, bmp.Bits(), bmp.Width(), bmp.RowLength(), bmp.AbsHeight(), TJPF_BGR, &out, &size,
                  TJSAMP_420, 85, 0) == 0) {
    jpeg.assign(out, out + size);
  }
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

// The engine's bottom-up 320 x 240 picture after the decoder's road.
TFastDIB EnginePicture(TVideoDecoder& decoder, const std::vector<uint8_t>& jpeg, int minWidth, int minHeight) {
  decoder.SetMinimumPictureSize(minWidth, minHeight);
  TVideoFrame frame;
  frame.Data = jpeg.data();
  frame.Len = int32_t(jpeg.size());
  frame.FrameType = 1;
  TFastDIB decoded, input(320, 240, 24);
  EXPECT_EQ(decoder.DecodeVideoFrame(frame, &decoded), drOK);
  ResampleBitmap(decoded, input, 1);
  return input;
}

struct Difference {
  double mean = 0;
  double over16 = 0;  // share of bytes that differ by more than 16
  int max = 0;
};

Difference Compare(const TFastDIB& a, const TFastDIB& b) {
  Difference d;
  long total = 0, over16 = 0;
  for (int y = 0; y < a.AbsHeight(); ++y) {
    for (int i = 0; i < a.Width() * 3; ++i) {
      const int diff = std::abs(int(a.PictureRow(y)[i]) - int(b.PictureRow(y)[i]));
      total += diff;
      over16 += diff > 16;
      d.max = std::max(d.max, diff);
    }
  }
  const double bytes = double(a.AbsHeight()) * a.Width() * 3;
  d.mean = double(total) / bytes;
  d.over16 = double(over16) / bytes;
  return d;
}

struct RoadCase {
  const char* name;
  int width, height;
};

// Measured on this picture: 1080p (1/4) mean 2.3 per byte, 0.7% of bytes over 16, max 69;
// 768 x 576 (1/2) mean 2.0, 0.7%, max 78. The full road's bilinear resize takes 4 of every
// 36 source pixels at 1080p and aliases fine detail and hard edges, which the scaled road
// has averaged first: the large differences sit on the edges only.
TEST(ScaledJpegRoad, EnginePictureDiffersLittleFromTheFullSizeRoad) {
  test::TempDecoderSwitches switches;
  const RoadCase cases[] = {{"1080p at 1/4", 1920, 1080}, {"768 x 576 at 1/2", 768, 576}};
  for (const RoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> jpeg = CameraJPEG(StreetPicture(c.width, c.height));
    ASSERT_FALSE(jpeg.empty());
    TVideoDecoderJPEGNative native;
    TVideoDecoderJPEGIPP ipp;
    ASSERT_TRUE(ipp.IsReady());
    const TFastDIB full = EnginePicture(native, jpeg, 0, 0);
    const TFastDIB scaled = EnginePicture(native, jpeg, 320, 240);
    const Difference d = Compare(full, scaled);
    EXPECT_LT(d.mean, 3.0);
    EXPECT_LT(d.over16, 0.02);
    EXPECT_LE(d.max, 96);
    // Both JPEG decoders take the same scaled road.
    const TFastDIB scaledByLibrary = EnginePicture(ipp, jpeg, 320, 240);
    EXPECT_EQ(Compare(scaled, scaledByLibrary).max, 0);
  }
}

}  // namespace
}  // namespace ostravix

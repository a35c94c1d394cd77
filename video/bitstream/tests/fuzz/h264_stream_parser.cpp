// The H.264 stream parser over any bytes: no crash, pictures only from the data given,
// and the SPS size query always answers.
//
// Input: a flags byte (bit 0: ReferenceNALsOnly, bits 1-2: the frame kind), a split byte
// (where the rest is cut in two frames), then the stream.
#include <cstdint>
#include <cstdlib>

#include "video/bitstream/h264_stream_parser.h"

using namespace ostravix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  const uint8_t flags = data[0];
  const uint8_t* stream = data + 2;
  const int len = int(size - 2);
  const int cut = int(int64_t{len} * data[1] / 255);

  TH264StreamParser parser;
  parser.ReferenceNALsOnly = (flags & 1) != 0;
  size_t delivered = 0;
  parser.OnFrame = [&delivered](TH264StreamParser*, const TVideoFrame& frame) {
    if (frame.Data == nullptr || frame.Len <= 0) std::abort();
    uint8_t sum = 0;
    for (int32_t i = 0; i < frame.Len; ++i) sum = uint8_t(sum + frame.Data[i]);
    delivered += sum;
  };
  const int kind = (flags >> 1) & 3;
  parser.AddH264Frame(stream, cut, TDateTime(1), kind);
  parser.AddH264Frame(stream + cut, len - cut, TDateTime(2), kind);
  volatile int64_t width = parser.SPS().GetWidth();
  volatile int64_t height = parser.SPS().GetHeight();
  (void)width;
  (void)height;

  parser.Reset();
  parser.AddH264Frame(stream, len, TDateTime(3), kind);
  if (parser.SPS().IsReady() && (parser.SPS().WidthInMbs == 0 || parser.SPS().HeightInMapUnits == 0)) std::abort();
  return 0;
}

// The H.265 parser over any bytes: no crash, the unparsed bytes stay within 5 MiB, the
// size queries answer a size the parser accepts, and the current parameter sets agree.
//
// Input: two split bytes (where the rest is cut in three parts), then the stream.
#include <cstdint>
#include <cstdlib>

#include "video/bitstream/h265_parser.h"

using namespace ostravix;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckParser(TH265Parser& parser) {
  Check(parser.BufferedBytes() >= 0 && parser.BufferedBytes() <= kMaxH265PictureBytes);
  const int64_t width = parser.GetWidth(), height = parser.GetHeight();
  Check((width == 0) == (height == 0));
  Check((width + 128) * (height + 128) < (int64_t{1} << 28) || width == 0);
  if (const TH265PPS* pps = parser.CurrentPPS()) {
    const TH265SPS* sps = parser.CurrentSPS();
    Check(pps->Parsed && sps != nullptr && sps->Parsed && parser.CurrentVPS() != nullptr);
    Check(pps->CtbAddrRsToTs.size() == size_t(sps->CtbSize) && pps->ColIdxX.size() == size_t(sps->CtbWidth));
    for (int32_t ts : pps->CtbAddrRsToTs) Check(ts >= 0 && ts < sps->CtbSize);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  const uint8_t* stream = data + 2;
  const int len = int(size - 2);
  const int first = int(int64_t{len} * data[0] / 255);
  const int second = first + int(int64_t{len - first} * data[1] / 255);

  TH265Parser parser;
  parser.OnFrame = [](TH265Parser*, const TVideoFrame& frame) {
    Check(frame.Data != nullptr && frame.Len > 0);
    Check(frame.FrameType >= 400 && frame.FrameType <= 402);
  };
  Check(parser.AddH265Data(stream, first, true, TDateTime(1)));
  Check(parser.AddH265Data(stream + first, second - first, true, TDateTime(2)));
  Check(parser.AddH265Data(stream + second, len - second, true, TDateTime(3)));
  CheckParser(parser);

  parser.Reset();
  Check(parser.AddH265Data(stream, len, true, TDateTime(4)));
  Check(parser.AddH265Data(nullptr, 0, true, TDateTime(5)));
  CheckParser(parser);
  return 0;
}

/*
 * Decodes a peer frame into the engine's fixed-size BGR picture and passes it to the library
 * instance. JPEG frames are decompressed by TurboJPEG at the smallest covering scale, then resized
 * bilinearly; H.264 frames go through a decoder created on first use, and libswscale converts and
 * scales them straight into picture_. The TurboJPEG handle and the scaling context are also
 * created on first use and freed in the destructor.
 */
#include "bench/bare_road.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <opencv2/imgproc.hpp>

namespace ostravix::bench {
namespace {

// The smallest of TurboJPEG's scaled sizes of Width x Height that still covers the
// engine's picture.
tjscalingfactor CoveringScale(int Width, int Height) {
  // Keeps 1/1 unless a covering factor gives a narrower picture. A 1280 x 960 JPEG takes 1/4 if
  // listed, giving exactly 320 x 240. A frame smaller than the target keeps 1/1, since any
  // covering factor is wider, and cv::resize then scales it up.
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor best{1, 1};
  for (int i = 0; i < count; ++i) {
    const tjscalingfactor f = factors[i];
    const bool covers =
        TJSCALED(Width, f) >= TLibraryInstance::kWidth && TJSCALED(Height, f) >= TLibraryInstance::kHeight;
    if (covers && TJSCALED(Width, f) < TJSCALED(Width, best)) best = f;
  }
  return best;
}

}  // namespace

TBareRoad::~TBareRoad() {
  // tj_ exists only after the first JPEG frame.
  if (tj_ != nullptr) tjDestroy(tj_);
  sws_freeContext(scale_);
}

bool TBareRoad::Work(const peer::TFrame& Frame) {
  // Every frame type other than JPEG is decoded as H.264.
  const bool decoded = Frame.Type == peer::kJpegFrameType ? DecodeJpeg(Frame.Data) : DecodeH264(Frame.Data);
  if (decoded) engine_.Input(picture_.data);
  return decoded;
}

bool TBareRoad::DecodeJpeg(const TBytes& Data) {
  if (tj_ == nullptr) tj_ = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (tjDecompressHeader3(tj_, Data.data(), Data.size(), &width, &height, &subsampling, &colours) != 0) return false;
  const tjscalingfactor scale = CoveringScale(width, height);
  decoded_.create(TJSCALED(height, scale), TJSCALED(width, scale), CV_8UC3);
  // The scaled size passed as the wanted width and height makes TurboJPEG decode at that factor,
  // into decoded_'s own row pitch.
  if (tjDecompress2(tj_, Data.data(), Data.size(), decoded_.data, decoded_.cols, int(decoded_.step), decoded_.rows,
                    TJPF_BGR, 0) != 0) {
    return false;
  }
  cv::resize(decoded_, picture_, picture_.size(), 0, 0, cv::INTER_LINEAR);
  return true;
}

bool TBareRoad::DecodeH264(const TBytes& Data) {
  if (!h264_) h264_ = std::make_unique<TLibavcodecDecoder>();
  const AVFrame* frame = h264_->Decode(Data.data(), Data.size());
  if (frame == nullptr) return false;
  // The cached context is reused while the source size and format stay the same, so the per-frame
  // call is cheap.
  scale_ = sws_getCachedContext(scale_, frame->width, frame->height, AVPixelFormat(frame->format), picture_.cols,
                                picture_.rows, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  uint8_t* planes[1] = {picture_.data};
  const int rowLengths[1] = {int(picture_.step)};
  // A single plane suffices because BGR24 is packed.
  sws_scale(scale_, frame->data, frame->linesize, 0, frame->height, planes, rowLengths);
  return true;
}

}  // namespace ostravix::bench

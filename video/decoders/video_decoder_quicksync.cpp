/*
 * Runs H.264 and H.265 decoding through the hardware decoder library, with a handle taken for the
 * codec in the constructor and freed with the copied procedure set in the destructor. Each decode
 * skips the metadata block and hands the library the bytes from the first start code on. It then
 * converts the NV12 picture the library returns into a top-down 24-bit Output through the
 * image-utility library. The H.264 and H.265 classes differ only in the codec value and the frame
 * types listed here.
 */
#include "video/decoders/video_decoder_quicksync.h"

#include "video/bitstream/h265_parser.h"
#include "video/bitstream/h26x_syntax.h"
#include "video/libraries/image_utils_library.h"

namespace ostravix {
namespace {

constexpr uint16_t kH264Frames[] = {300, 301, 302};
constexpr uint16_t kH265Frames[] = {400, 401, 402};

// A picture whose geometry could not be an NV12 surface is not read.
bool PlausiblePicture(const uint8_t* PlaneY, int32_t Width, int32_t Height, int32_t Pitch, int32_t AlignedHeight) {
  // The chroma plane is located at Pitch x AlignedHeight past PlaneY, so each bound keeps the
  // picture's rows inside the luma plane that the conversion reads.
  return PlaneY != nullptr && Width > 0 && Height > 0 && Pitch >= Width && AlignedHeight >= Height;
}

}  // namespace

TVideoFrameTypes TVideoDecoderH264QuickSync::GetSupportedFrames() { return kH264Frames; }
TVideoFrameTypes TVideoDecoderH265QuickSync::GetSupportedFrames() { return kH265Frames; }

TVideoDecoderQuickSync::TVideoDecoderQuickSync(int32_t Codec, bool Activated)
    : Codec(Codec), Procs(QuickSyncLibrary().Procs()) {
  if (Activated && QuickSyncLoaded() && Procs.CreateVideoDecoder && Procs.FreeVideoDecoder &&
      Procs.DecodeVideoFrame) {
    Handle = Procs.CreateVideoDecoder(Codec);
  }
}

TVideoDecoderQuickSync::~TVideoDecoderQuickSync() {
  if (Handle) Procs.FreeVideoDecoder(Handle);
}

int TVideoDecoderQuickSync::FirstStartCode(const uint8_t* Data, int32_t Len) const {
  // H.265 start codes go through their own finder, which also reports the NAL type; that type is
  // not used here.
  if (Codec == QRV_QUICKSYNC_CODEC_H265) {
    int nalType = 0;
    return FindH265StartCode(Data, Len, 0, nalType);
  }
  // For H.264 every start code counts, because the predicate accepts any NAL byte.
  return FindStartCode(Data, Len, 0, [](uint8_t) { return true; });
}

TDecodeResult TVideoDecoderQuickSync::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  if (!Output || !IsReady() || VideoFrame.Data == nullptr || VideoFrame.Len <= 0) return drFailed;
  const uint8_t* data = VideoFrame.Data;
  int32_t len = VideoFrame.Len;
  if (!SkipFrameMetadata(data, len)) return drFailed;
  // Bytes before the first start code are not given to the library, and a frame without any start
  // code fails.
  const int start = FirstStartCode(data, len);
  if (start < 0) return drFailed;
  int32_t consumed = 0, width = 0, height = 0, pitch = 0, alignedHeight = 0;
  uint8_t* planeY = nullptr;
  const int32_t status = Procs.DecodeVideoFrame(Handle, data + start, len - start, IsKeyFrameType(VideoFrame.FrameType),
                                                &consumed, &planeY, &width, &height, &pitch, &alignedHeight);
  // The library has taken the bytes but has no picture yet, so the caller gets drNotEnoughData
  // rather than a failure.
  if (status == QRV_QUICKSYNC_MORE_DATA) return drNotEnoughData;
  if (status != QRV_QUICKSYNC_PICTURE || !PlausiblePicture(planeY, width, height, pitch, alignedHeight)) {
    return drFailed;
  }
  // The negative height gives the top-down bitmap, so the rows come out in the library's order.
  if (!SizeDecoderOutput(*Output, width, -height, 24)) return drFailed;
  const TImageUtilsEntries& utils = ImageUtilsLibrary().Procs();
  // The converter is looked up only after a picture was decoded, so a missing image-utility
  // library fails after the decoder has already consumed the frame.
  if (!ImageUtilsLoaded() || !utils.ConvertYCbCr420ToBGR) return drFailed;
  // NV12 keeps the interleaved CbCr plane right after the luma plane's aligned height. With pitch
  // 1280 and aligned height 736 it starts 942080 bytes past planeY, and the 64-bit product keeps
  // that offset from overflowing.
  const uint8_t* cbcr = planeY + int64_t{pitch} * alignedHeight;
  if (!utils.ConvertYCbCr420ToBGR(planeY, pitch, cbcr, pitch, Output->Bits(), Output->RowLength(), width, height)) {
    return drFailed;
  }
  PostProcessFrame(*Output);
  return drOK;
}

}  // namespace ostravix

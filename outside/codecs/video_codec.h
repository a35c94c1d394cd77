// One decoding codec of libQRV32Codecs.so: a libavcodec decoder, fed one whole frame at a
// time, whose pictures always come out as 8-bit 4:2:0 planes.
#pragma once

#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace codecs {

class VideoCodec {
public:
  // Null for a codec id libavcodec cannot open. threads below 1 counts as 1.
  static std::unique_ptr<VideoCodec> Create(AVCodecID codecId, int threads);
  ~VideoCodec();
  VideoCodec(const VideoCodec&) = delete;
  VideoCodec& operator=(const VideoCodec&) = delete;

  // Decodes one frame (data must hold at least one byte). Answers the picture that comes
  // due, in display order (behind the frame by the stream's reorder depth), as a new 8-bit
  // 4:2:0 AVFrame that the caller frees, with status 0; otherwise null with status
  // AVERROR(EAGAIN) (no picture yet) or libavcodec's error.
  AVFrame* Decode(const uint8_t* data, int length, int& status);

private:
  VideoCodec() = default;
  // Whether the pictures the data announces stay within the pixel cap. libavcodec checks
  // its cap only when it takes picture memory, after it sized its tables by the parameter
  // sets (hundreds of megabytes for a forged H.264 or H.265 one), so a parser of its own
  // reads the sizes first. The parser reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past
  // the data it is given, so it works on the frame's padded copy, never on the caller's bytes.
  bool WithinPixelCap(const uint8_t* padded, int length);
  // Sends the frame's padded copy (the packet takes over the reference) and keeps the
  // picture that came due in picture_. Returns 0, or the first error of sending or
  // receiving.
  int SendAndReceive(AVBufferRef* padded, int length, bool& gotPicture);
  // Takes every picture the decoder has ready, keeping the newest: one frame makes at most
  // one due (slice threads, no draining), and should a damaged one make more, skipping
  // keeps both the display order and the delay. 0 once it wants more data, else its error.
  int ReceivePictures(bool& gotPicture);
  // The picture in picture_ as a frame of its own in the output format; null when it
  // cannot be converted.
  AVFrame* TakePicture();
  AVFrame* ConvertPicture();
  bool PrepareConverter(const AVFrame& source);

  AVCodecContext* context_ = nullptr;
  // The size check's parser and the context it works in (H.264 and H.265; null for the
  // others, whose headers cannot pass the cap).
  AVCodecParserContext* sizeParser_ = nullptr;
  AVCodecContext* parserContext_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* received_ = nullptr;
  AVFrame* picture_ = nullptr;

  // The converter of pictures in other formats, for the last source geometry, and the
  // pool its output planes come from (a frame keeps its buffer after the codec is gone).
  SwsContext* converter_ = nullptr;
  int converterWidth_ = 0, converterHeight_ = 0, converterFormat_ = -1, converterRange_ = -1;
  AVBufferPool* pool_ = nullptr;
  int poolSize_ = 0;
};

}  // namespace codecs

#include "outside/codecs/video_codec.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "outside/codecs.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace codecs {
namespace {

// Pushes every message of a codec below the quietest level a process can ask for, so a
// damaged stream never floods stderr, whatever libavutil's global level is.
constexpr int kSilentLogOffset = AV_LOG_TRACE + 64;

// libavcodec also logs through contexts of its own (its image checks, the decoders'
// private state) that no codec's offset reaches: libavutil is silenced for the process,
// once, before the first codec exists.
void SilenceLibavutil() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

constexpr AVPixelFormat kOutputFormat = AV_PIX_FMT_YUV420P;

// Output rows start on 32-byte boundaries, as libswscale's vector code likes them.
int AlignedRow(int bytes) { return (bytes + 31) & ~31; }

// The full-range ("J") formats as their plain twins: libswscale takes the range apart.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
  }
}

bool HasForgeableSizes(AVCodecID codecId) { return codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC; }

bool IsOutputFormat(const AVFrame& frame) {
  return frame.format == kOutputFormat && frame.color_range != AVCOL_RANGE_JPEG;
}

}  // namespace

std::unique_ptr<VideoCodec> VideoCodec::Create(AVCodecID codecId, int threads) {
  SilenceLibavutil();
  const AVCodec* codec = avcodec_find_decoder(codecId);
  if (codec == nullptr) return nullptr;
  std::unique_ptr<VideoCodec> result(new VideoCodec);
  result->packet_ = av_packet_alloc();
  result->received_ = av_frame_alloc();
  result->picture_ = av_frame_alloc();
  AVCodecContext* context = avcodec_alloc_context3(codec);
  result->context_ = context;
  if (context == nullptr || result->packet_ == nullptr || result->received_ == nullptr ||
      result->picture_ == nullptr) {
    return nullptr;
  }
  context->thread_count = std::max(threads, 1);
  // Threads share the slices of one frame: frame threads would hold a picture back per
  // thread. Low delay is not forced, as it would hand out an MPEG-4 stream's B-frames in
  // decoding order; the decoder delays pictures by the stream's reorder depth instead.
  context->thread_type = FF_THREAD_SLICE;
  // Checked against the stream's parameters before any picture memory is taken.
  context->max_pixels = QRV_CODECS_MAX_PIXELS;
  context->log_level_offset = kSilentLogOffset;
  if (avcodec_open2(context, codec, nullptr) != 0) return nullptr;
  if (HasForgeableSizes(codecId)) {
    result->sizeParser_ = av_parser_init(codecId);
    result->parserContext_ = avcodec_alloc_context3(nullptr);
    if (result->sizeParser_ == nullptr || result->parserContext_ == nullptr) return nullptr;
    result->sizeParser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    result->parserContext_->log_level_offset = kSilentLogOffset;
  }
  return result;
}

VideoCodec::~VideoCodec() {
  avcodec_free_context(&context_);
  av_parser_close(sizeParser_);
  avcodec_free_context(&parserContext_);
  av_packet_free(&packet_);
  av_frame_free(&received_);
  av_frame_free(&picture_);
  sws_freeContext(converter_);
  // Buffers still held by frames stay valid; the pool goes with the last of them.
  av_buffer_pool_uninit(&pool_);
}

AVFrame* VideoCodec::Decode(const uint8_t* data, int length, int& status) {
  // The frame's one copy: padded, as the parser and the decoder read past the data, and
  // reference-counted, so that the decoder keeps a reference instead of copying it again.
  AVBufferRef* padded = av_buffer_alloc(size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE);
  if (padded == nullptr) {
    status = AVERROR(ENOMEM);
    return nullptr;
  }
  std::memcpy(padded->data, data, size_t(length));
  std::memset(padded->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  if (!WithinPixelCap(padded->data, length)) {
    av_buffer_unref(&padded);
    status = AVERROR_INVALIDDATA;
    return nullptr;
  }
  bool gotPicture = false;
  const int error = SendAndReceive(padded, length, gotPicture);
  if (!gotPicture) {
    status = error < 0 ? error : AVERROR(EAGAIN);
    return nullptr;
  }
  AVFrame* frame = TakePicture();
  status = frame != nullptr ? 0 : AVERROR(ENOMEM);
  return frame;
}

bool VideoCodec::WithinPixelCap(const uint8_t* padded, int length) {
  if (sizeParser_ == nullptr) return true;
  uint8_t* frame = nullptr;
  int frameSize = 0;
  // With complete frames the parser passes the data through and only reads its headers.
  av_parser_parse2(sizeParser_, parserContext_, &frame, &frameSize, padded, length, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                   0);
  const int64_t width = std::max(sizeParser_->coded_width, sizeParser_->width);
  const int64_t height = std::max(sizeParser_->coded_height, sizeParser_->height);
  return width * height <= QRV_CODECS_MAX_PIXELS;
}

int VideoCodec::ReceivePictures(bool& gotPicture) {
  for (;;) {
    const int received = avcodec_receive_frame(context_, received_);
    if (received == AVERROR(EAGAIN)) return 0;
    if (received < 0) return received;
    av_frame_unref(picture_);
    av_frame_move_ref(picture_, received_);
    gotPicture = true;
  }
}

int VideoCodec::SendAndReceive(AVBufferRef* padded, int length, bool& gotPicture) {
  packet_->buf = padded;
  packet_->data = padded->data;
  packet_->size = length;
  int sent = avcodec_send_packet(context_, packet_);
  if (sent == AVERROR(EAGAIN)) {
    // Pictures were still waiting (never while every call takes them all): they go first.
    ReceivePictures(gotPicture);
    sent = avcodec_send_packet(context_, packet_);
  }
  const int received = ReceivePictures(gotPicture);
  av_packet_unref(packet_);  // the decoder holds its own reference while it needs the bytes
  return sent < 0 ? sent : received;
}

AVFrame* VideoCodec::TakePicture() {
  if (picture_->width <= 0 || picture_->height <= 0) {
    av_frame_unref(picture_);
    return nullptr;
  }
  if (!IsOutputFormat(*picture_)) {
    AVFrame* converted = ConvertPicture();
    av_frame_unref(picture_);
    return converted;
  }
  AVFrame* frame = av_frame_alloc();
  if (frame != nullptr) av_frame_move_ref(frame, picture_);
  av_frame_unref(picture_);
  return frame;
}

bool VideoCodec::PrepareConverter(const AVFrame& source) {
  bool fullRange = source.color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat format = PlainFormat(AVPixelFormat(source.format), fullRange);
  if (converter_ != nullptr && converterWidth_ == source.width && converterHeight_ == source.height &&
      converterFormat_ == format && converterRange_ == int(fullRange)) {
    return true;
  }
  sws_freeContext(converter_);
  converterFormat_ = -1;
  converter_ = sws_getContext(source.width, source.height, format, source.width, source.height, kOutputFormat,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (converter_ == nullptr) return false;
  const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
  sws_setColorspaceDetails(converter_, coefficients, fullRange ? 1 : 0, coefficients, 0, 0, 1 << 16, 1 << 16);
  converterWidth_ = source.width;
  converterHeight_ = source.height;
  converterFormat_ = format;
  converterRange_ = int(fullRange);
  return true;
}

AVFrame* VideoCodec::ConvertPicture() {
  if (!PrepareConverter(*picture_)) return nullptr;
  const int width = picture_->width, height = picture_->height;
  const int lumaRow = AlignedRow(width), chromaRow = AlignedRow((width + 1) / 2);
  const int chromaRows = (height + 1) / 2;
  // Slack past the last plane for vector code that rounds its writes up.
  const int size = lumaRow * height + 2 * chromaRow * chromaRows + 64;
  if (pool_ == nullptr || poolSize_ != size) {
    av_buffer_pool_uninit(&pool_);
    pool_ = av_buffer_pool_init(size_t(size), nullptr);
    poolSize_ = pool_ != nullptr ? size : 0;
    if (pool_ == nullptr) return nullptr;
  }
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) return nullptr;
  frame->buf[0] = av_buffer_pool_get(pool_);
  if (frame->buf[0] == nullptr) {
    av_frame_free(&frame);
    return nullptr;
  }
  frame->format = kOutputFormat;
  frame->width = width;
  frame->height = height;
  frame->data[0] = frame->buf[0]->data;
  frame->data[1] = frame->data[0] + ptrdiff_t(lumaRow) * height;
  frame->data[2] = frame->data[1] + ptrdiff_t(chromaRow) * chromaRows;
  frame->linesize[0] = lumaRow;
  frame->linesize[1] = frame->linesize[2] = chromaRow;
  if (sws_scale(converter_, picture_->data, picture_->linesize, 0, height, frame->data, frame->linesize) <= 0) {
    av_frame_free(&frame);
  }
  return frame;
}

}  // namespace codecs

// The exported entry points of libQRV32Codecs.so: argument checks, then the codec class.
// Everything else in the library is hidden.
#pragma GCC visibility push(default)
#define QRV_CODECS_DECLARE_ENTRY_POINTS
#include "outside/codecs.h"
#pragma GCC visibility pop

#include "outside/codecs/video_codec.h"

using codecs::VideoCodec;

namespace {

// The codec types this library serves; the GPU types and any other value have none.
bool DecoderOf(int32_t codecType, AVCodecID& id) {
  switch (codecType) {
    case QRV_CODEC_H264: id = AV_CODEC_ID_H264; return true;
    case QRV_CODEC_MPEG4: id = AV_CODEC_ID_MPEG4; return true;
    case QRV_CODEC_H263: id = AV_CODEC_ID_H263; return true;
    case QRV_CODEC_H265: id = AV_CODEC_ID_HEVC; return true;
    default: return false;
  }
}

void Answer(int32_t* target, int32_t value) {
  if (target != nullptr) *target = value;
}

}  // namespace

static_assert(QRV_CODECS_NEED_MORE_DATA == AVERROR(EAGAIN));

extern "C" {

void* CreateVideoDecoder(int32_t codecType, TVideoDecoderOptions options) {
  AVCodecID id;
  if (!DecoderOf(codecType, id)) return nullptr;
  return VideoCodec::Create(id, options.Threads).release();
}

void* DecodeVideoPacket(void* codec, const void* data, int32_t length, int32_t* width, int32_t* height,
                        int32_t* gotFrame, int32_t* status) {
  Answer(width, 0);
  Answer(height, 0);
  Answer(gotFrame, 0);
  // An empty packet would put libavcodec into draining, after which it decodes nothing more.
  if (codec == nullptr || data == nullptr || length <= 0) {
    Answer(status, AVERROR(EINVAL));
    return nullptr;
  }
  int result = 0;
  AVFrame* frame = static_cast<VideoCodec*>(codec)->Decode(static_cast<const uint8_t*>(data), length, result);
  Answer(status, result);
  if (frame != nullptr) {
    Answer(width, frame->width);
    Answer(height, frame->height);
    Answer(gotFrame, 1);
  }
  return frame;
}

void GetAVFrameData(void* frame, int32_t plane, uint8_t** data, int32_t* rowLength) {
  const AVFrame* picture = static_cast<const AVFrame*>(frame);
  const bool valid = picture != nullptr && plane >= 0 && plane < 3;
  if (data != nullptr) *data = valid ? picture->data[plane] : nullptr;
  Answer(rowLength, valid ? picture->linesize[plane] : 0);
}

void FreeAVFrame(void* frame) {
  AVFrame* picture = static_cast<AVFrame*>(frame);
  av_frame_free(&picture);
}

void FreeAVCodec(void* codec) { delete static_cast<VideoCodec*>(codec); }

int32_t GetMajorVersion(void) { return QRV_CODECS_MAJOR_VERSION; }
int32_t GetMinorVersion(void) { return QRV_CODECS_MINOR_VERSION; }
int32_t GetBugfixVersion(void) { return QRV_CODECS_BUGFIX_VERSION; }

}  // extern "C"

/*
 * Writes a SyntheticScene to a Matroska file as lossless FFV1 frames in bgr0, and reads any video
 * file back one decoded frame at a time. Small wrapper structs own the libav objects, so every
 * early return frees whatever was made so far. MakeSyntheticVideo follows this order: the output
 * context, the encoder, the stream parameters, the header, one painted frame per index, the
 * encoder flush and the trailer. ReadVideoFrames opens the file, picks the video stream, and sends
 * packets to a decoder. A shared drain step hands each finished frame to the caller, converting it
 * to bgr0 first when needed, and then flushes at end of file.
 */
#include "server/tests/synthetic_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace ostravix::test {
namespace {

// Owns an output context. The I/O handle is closed only when avio_open has set it, and the context
// is freed after that.
struct FormatOutput {
  AVFormatContext* ctx = nullptr;
  ~FormatOutput() {
    if (ctx == nullptr) return;
    if (ctx->pb != nullptr) avio_closep(&ctx->pb);
    avformat_free_context(ctx);
  }
};
struct FormatInput {
  AVFormatContext* ctx = nullptr;
  ~FormatInput() { avformat_close_input(&ctx); }
};
struct CodecContext {
  AVCodecContext* ctx = nullptr;
  ~CodecContext() { avcodec_free_context(&ctx); }
};
struct Frame {
  AVFrame* f = av_frame_alloc();
  ~Frame() { av_frame_free(&f); }
};
struct Packet {
  AVPacket* p = av_packet_alloc();
  ~Packet() { av_packet_free(&p); }
};

// Builds "What: <libav's text for Code>", which becomes the Error text of both entry points.
std::string AVError(const char* What, int Code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(Code, text, sizeof text);
  return std::string(What) + ": " + text;
}

// Rows are reached through linesize, because the frame's buffer may pad each row beyond Width × 4
// bytes. Each row is first filled with Background on all 4 bytes, padding byte included. Only B, G
// and R of the square's pixels are then set to Square. With the default scene from frame 50 on,
// rows 200–259 and columns 400–459 are 140 and every other pixel is 100.
void Paint(const SyntheticScene& Scene, int Index, AVFrame& F) {
  for (int y = 0; y < Scene.Height; ++y) {
    uint8_t* row = F.data[0] + y * F.linesize[0];
    std::memset(row, Scene.Background, size_t(Scene.Width) * 4);
    if (!Scene.ShowsSquare(Index) || y < Scene.SquareY || y >= Scene.SquareY + Scene.SquareSize) continue;
    for (int x = Scene.SquareX; x < Scene.SquareX + Scene.SquareSize && x < Scene.Width; ++x) {
      std::memset(row + x * 4, Scene.Square, 3);
    }
  }
}

// Sends Frame (nullptr: end of stream) and writes every packet the encoder gives back.
int Encode(AVFormatContext* Out, AVStream* Stream, AVCodecContext* Encoder, AVFrame* F, AVPacket* P) {
  // EAGAIN means the encoder wants more input, and EOF comes after the flush; both count as
  // success. Any other negative code is returned to the caller.
  int rc = avcodec_send_frame(Encoder, F);
  while (rc >= 0) {
    rc = avcodec_receive_packet(Encoder, P);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
    if (rc < 0) return rc;
    // Packets come out in the encoder's 1/Fps time base. The muxer may have replaced the stream's
    // time base while writing the header, so each packet is rescaled before it is written.
    av_packet_rescale_ts(P, Encoder->time_base, Stream->time_base);
    P->stream_index = Stream->index;
    rc = av_interleaved_write_frame(Out, P);
  }
  return rc;
}

}  // namespace

bool MakeSyntheticVideo(const std::string& Path, const SyntheticScene& Scene, std::string& Error) {
  FormatOutput out;
  // The container is named outright, not guessed from Path's extension.
  int rc = avformat_alloc_output_context2(&out.ctx, nullptr, "matroska", Path.c_str());
  // The comma expression stores the reason and then returns false; every failure below uses the
  // same form.
  if (rc < 0) return Error = AVError("output", rc), false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  if (codec == nullptr) return Error = "no FFV1 encoder", false;
  AVStream* stream = avformat_new_stream(out.ctx, nullptr);
  CodecContext encoder{avcodec_alloc_context3(codec)};
  if (stream == nullptr || encoder.ctx == nullptr) return Error = "out of memory", false;
  encoder.ctx->width = Scene.Width;
  encoder.ctx->height = Scene.Height;
  // Encoder and frame share bgr0, so Paint writes straight into the frame with no conversion step.
  encoder.ctx->pix_fmt = AV_PIX_FMT_BGR0;
  // With a time base of 1/Fps, a frame's pts is simply its index: frame 50 at 25 fps is shown at
  // 2.0 s.
  encoder.ctx->time_base = {1, Scene.Fps};
  encoder.ctx->framerate = {Scene.Fps, 1};
  // Matroska asks for global headers; without this flag the codec's extradata would not reach the
  // stream parameters.
  if (out.ctx->oformat->flags & AVFMT_GLOBALHEADER) encoder.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((rc = avcodec_open2(encoder.ctx, codec, nullptr)) < 0) return Error = AVError("FFV1 encoder", rc), false;
  if ((rc = avcodec_parameters_from_context(stream->codecpar, encoder.ctx)) < 0) {
    return Error = AVError("stream parameters", rc), false;
  }
  stream->time_base = encoder.ctx->time_base;
  if ((rc = avio_open(&out.ctx->pb, Path.c_str(), AVIO_FLAG_WRITE)) < 0) return Error = AVError(Path.c_str(), rc), false;
  if ((rc = avformat_write_header(out.ctx, nullptr)) < 0) return Error = AVError("header", rc), false;

  Frame frame;
  Packet packet;
  frame.f->format = AV_PIX_FMT_BGR0;
  frame.f->width = Scene.Width;
  frame.f->height = Scene.Height;
  if ((rc = av_frame_get_buffer(frame.f, 0)) < 0) return Error = AVError("frame", rc), false;
  for (int i = 0; i < Scene.Frames(); ++i) {
    // The encoder may still hold a reference to the previous frame's buffer. This call gives the
    // frame a private buffer before it is repainted.
    if ((rc = av_frame_make_writable(frame.f)) < 0) return Error = AVError("frame", rc), false;
    Paint(Scene, i, *frame.f);
    frame.f->pts = i;
    if ((rc = Encode(out.ctx, stream, encoder.ctx, frame.f, packet.p)) < 0) return Error = AVError("encode", rc), false;
  }
  // A null frame starts the flush, and the loop in Encode writes every packet the encoder still
  // holds.
  if ((rc = Encode(out.ctx, stream, encoder.ctx, nullptr, packet.p)) < 0) return Error = AVError("flush", rc), false;
  if ((rc = av_write_trailer(out.ctx)) < 0) return Error = AVError("trailer", rc), false;
  return true;
}

bool ReadVideoFrames(const std::string& Path, const std::function<void(const DecodedVideoFrame&)>& Visit,
                     std::string& Error) {
  FormatInput in;
  int rc = avformat_open_input(&in.ctx, Path.c_str(), nullptr, nullptr);
  if (rc < 0) return Error = AVError(Path.c_str(), rc), false;
  if ((rc = avformat_find_stream_info(in.ctx, nullptr)) < 0) return Error = AVError("stream info", rc), false;
  const AVCodec* codec = nullptr;
  // This also picks the decoder for that stream. A negative result is an AVERROR code, which goes
  // into Error.
  const int index = av_find_best_stream(in.ctx, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0) return Error = AVError("video stream", index), false;
  CodecContext decoder{avcodec_alloc_context3(codec)};
  if (decoder.ctx == nullptr) return Error = "out of memory", false;
  // The stream's parameters must be copied in before the decoder is opened; with the || chain, rc
  // holds whichever step failed.
  if ((rc = avcodec_parameters_to_context(decoder.ctx, in.ctx->streams[index]->codecpar)) < 0 ||
      (rc = avcodec_open2(decoder.ctx, codec, nullptr)) < 0) {
    return Error = AVError("decoder", rc), false;
  }

  Frame frame, converted;
  Packet packet;
  // The scaler is made only when a frame needs conversion, reused for later frames, and freed once
  // after the loops, whatever the result.
  SwsContext* sws = nullptr;
  int count = 0;
  // Takes every frame the decoder has ready. The pixels handed to Visit are valid only during the
  // call, because the frame is unreferenced right after it.
  auto drain = [&]() -> int {
    int r;
    while ((r = avcodec_receive_frame(decoder.ctx, frame.f)) >= 0) {
      const AVFrame* shown = frame.f;
      if (frame.f->format != AV_PIX_FMT_BGR0) {
        // Point sampling at the same size keeps each pixel's value, with no blending between
        // neighbours.
        sws = sws_getCachedContext(sws, frame.f->width, frame.f->height, AVPixelFormat(frame.f->format),
                                   frame.f->width, frame.f->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                                   nullptr);
        // av_frame_get_buffer needs a frame without a buffer, so the previous conversion's buffer
        // is dropped first.
        av_frame_unref(converted.f);
        converted.f->format = AV_PIX_FMT_BGR0;
        converted.f->width = frame.f->width;
        converted.f->height = frame.f->height;
        if (sws == nullptr || av_frame_get_buffer(converted.f, 0) < 0) return AVERROR(ENOMEM);
        sws_scale(sws, frame.f->data, frame.f->linesize, 0, frame.f->height, converted.f->data, converted.f->linesize);
        shown = converted.f;
      }
      // Index counts frames in the order the decoder returns them, starting at 0.
      Visit({.Index = count++, .Width = shown->width, .Height = shown->height, .Pixels = shown->data[0],
             .LineSize = shown->linesize[0]});
      av_frame_unref(frame.f);
    }
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
  };
  while ((rc = av_read_frame(in.ctx, packet.p)) >= 0) {
    // Packets of other streams are skipped, and rc keeps av_read_frame's non-negative result, so
    // drain still runs for them.
    if (packet.p->stream_index == index) rc = avcodec_send_packet(decoder.ctx, packet.p);
    av_packet_unref(packet.p);
    if (rc < 0 || (rc = drain()) < 0) break;
  }
  // EOF from av_read_frame is the normal end: a null packet flushes the decoder and the last
  // frames are drained. A send or drain error skips the flush and is reported below.
  if (rc == AVERROR_EOF || rc >= 0) {
    avcodec_send_packet(decoder.ctx, nullptr);
    rc = drain();
  }
  sws_freeContext(sws);
  if (rc < 0) return Error = AVError("decode", rc), false;
  return true;
}

}  // namespace ostravix::test

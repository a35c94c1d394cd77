/*
 * Encodes moving test pictures through libavcodec. EncodeTestPictures opens the named encoder at
 * the requested size and pixel format and fills one frame per index with a shifting gradient.
 * After each frame is sent, it takes every packet the encoder has ready; once all frames are sent,
 * it flushes with a null frame and drains what is left. Each packet becomes one entry of the
 * result, and EncodeTestStream joins those entries end to end. If the encoder or format is not
 * found, or opening fails, the result is empty; if a later step fails, the result holds what was
 * collected up to then.
 */
#include "video/bitstream/tests/x26x_encoder.h"

#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace ostravix::test {
namespace {

// A gradient that moves with the frame number, so later pictures differ from the first.
void FillPicture(AVFrame* frame, int index) {
  // The bit depth of component 0 sets both the sample width and the mask. At depth 8 with x=100,
  // y=0, index 0 on plane 0, the value is 300 & 255 = 44.
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
  const int depth = desc->comp[0].depth;
  for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
    const bool chroma = plane == 1 || plane == 2;
    // Chroma sizes round up, so a 201-wide frame with log2_chroma_w 1 gets 101 chroma columns.
    const int width = chroma ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width;
    const int height = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
      for (int x = 0; x < width; ++x) {
        const int value = (x * 3 + y * 2 + index * 4 + plane * 40) & ((1 << depth) - 1);
        // Samples above 8 bits take two bytes each, written through memcpy so the row pointer
        // needs no 16-bit alignment.
        if (depth > 8) {
          const uint16_t sample = uint16_t(value);
          std::memcpy(row + 2 * x, &sample, 2);
        } else {
          row[x] = uint8_t(value);
        }
      }
    }
  }
}

void Collect(AVCodecContext* ctx, AVPacket* packet, std::vector<std::vector<uint8_t>>& out) {
  // Keeps going until receive answers anything but success, which is either "needs more input" or
  // end of stream, so no ready packet is left behind.
  while (avcodec_receive_packet(ctx, packet) == 0) {
    out.emplace_back(packet->data, packet->data + packet->size);
    av_packet_unref(packet);
  }
}

}  // namespace

std::vector<std::vector<uint8_t>> EncodeTestPictures(const TTestEncoding& Encoding) {
  std::vector<std::vector<uint8_t>> pictures;
  const AVCodec* codec = avcodec_find_encoder_by_name(Encoding.Codec);
  const AVPixelFormat format = av_get_pix_fmt(Encoding.PixelFormat);
  if (codec == nullptr || format == AV_PIX_FMT_NONE) return pictures;
  av_log_set_level(AV_LOG_ERROR);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = Encoding.Width;
  ctx->height = Encoding.Height;
  ctx->pix_fmt = format;
  ctx->time_base = AVRational{1, 25};
  ctx->framerate = AVRational{25, 1};
  // Asks for no B-frames, so the encoder need not hold frames back to reorder them.
  ctx->max_b_frames = 0;
  ctx->thread_count = 1;
  av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
  if (std::string(Encoding.Codec) == "libx265") {
    av_opt_set(ctx->priv_data, "x265-params", "log-level=error:pools=none:frame-threads=1:min-cu-size=8", 0);
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // If opening fails, nothing is encoded, but the frame, packet and context are still freed below.
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    frame->format = format;
    frame->width = Encoding.Width;
    frame->height = Encoding.Height;
    if (av_frame_get_buffer(frame, 0) == 0) {
      for (int i = 0; i < Encoding.Frames; ++i) {
        // The encoder may still hold a reference to the previous buffer, so the frame must be made
        // writable before it is filled again.
        if (av_frame_make_writable(frame) != 0) break;
        FillPicture(frame, i);
        frame->pts = i;
        if (avcodec_send_frame(ctx, frame) != 0) break;
        Collect(ctx, packet, pictures);
      }
      // A null frame starts draining, and the Collect that follows picks up the packets the
      // encoder held back.
      avcodec_send_frame(ctx, nullptr);
      Collect(ctx, packet, pictures);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return pictures;
}

std::vector<uint8_t> EncodeTestStream(const TTestEncoding& Encoding) {
  std::vector<uint8_t> stream;
  for (const auto& picture : EncodeTestPictures(Encoding)) stream.insert(stream.end(), picture.begin(), picture.end());
  return stream;
}

}  // namespace ostravix::test

// libx265 3.5 keeps a few of its encoder's blocks past x265_encoder_close; they are not ours
// to free, so the leak check passes over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

/*
 * Encodes pictures with a libavcodec encoder named in TTestEncoding and returns the packets it
 * writes. EncodeTestPackets opens the encoder and reuses one frame, filled from Pictures if given
 * and otherwise from Pattern. It collects the ready packets after each send, and a final null
 * frame flushes the rest. EncodeTestPictures keeps only each packet's bytes, and EncodeTestStream
 * joins them. Above 8 bits the fillers store each sample as a 16-bit word, otherwise as a byte.
 */
#include "video/tests/x26x_encoder.h"

#include <cstring>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace ostravix::test {
namespace {

// A gradient that moves with the frame number, so later pictures differ from the first.
void FillGradient(AVFrame* frame, int index) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
  // The value is masked to this depth. At 8 bits, x=10, y=5, index=2 in plane 1 gives
  // 30+10+8+40=88, and larger sums wrap at 256.
  const int depth = desc->comp[0].depth;
  // The loop stops at the first absent plane, so gray fills plane 0 only, and an alpha plane (3)
  // is filled at full size.
  for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
    const bool chroma = plane == 1 || plane == 2;
    // Rounds up: a width of 17 with a log2 chroma width of 1 gives 9 chroma columns.
    const int width = chroma ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width;
    const int height = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
      for (int x = 0; x < width; ++x) {
        const int value = (x * 3 + y * 2 + index * 4 + plane * 40) & ((1 << depth) - 1);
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

// One quadrant's Y, U or V sample (BT.601 studio range) at the plane's bit depth.
int QuadrantSample(int quadrant, int plane, int depth) {
  // Top left (B 40, G 40, R 200) gives Y = 16 + 51.4 + 20.16 + 3.92 = 91.48, so 91, and at 10 bits
  // 91 << 2 = 364.
  const double b = kQuadrantColours[quadrant][0], g = kQuadrantColours[quadrant][1], r = kQuadrantColours[quadrant][2];
  double value = 16 + 0.257 * r + 0.504 * g + 0.098 * b;
  // For chroma planes these lines replace the luma value computed above.
  if (plane == 1) value = 128 - 0.148 * r - 0.291 * g + 0.439 * b;
  if (plane == 2) value = 128 + 0.439 * r - 0.368 * g - 0.071 * b;
  return int(value + 0.5) << (depth - 8);
}

void FillQuadrants(AVFrame* frame) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
  const int depth = desc->comp[0].depth;
  for (int plane = 0; plane < 3 && frame->data[plane] != nullptr; ++plane) {
    const bool chroma = plane > 0;
    const int width = chroma ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width;
    const int height = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
      for (int x = 0; x < width; ++x) {
        // The bottom half adds 2 and the right half adds 1, matching the order of
        // kQuadrantColours; chroma planes use their own halved sizes.
        const int sample = QuadrantSample((y * 2 >= height ? 2 : 0) + (x * 2 >= width ? 1 : 0), plane, depth);
        if (depth > 8) {
          const uint16_t wide = uint16_t(sample);
          std::memcpy(row + 2 * x, &wide, 2);
        } else {
          row[x] = uint8_t(sample);
        }
      }
    }
  }
}

// 8-bit 4:2:0 only.
void FillScene(AVFrame* frame, int index) {
  const int w = frame->width, h = frame->height;
  // The seed depends on index, so each frame's noise differs yet repeats from run to run.
  uint32_t noise = 12345u + uint32_t(index);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
    for (int x = 0; x < w; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top half is a sky gradient, the bottom a checkerboard of 64 x 48 blocks at 90 or 110.
      int luma = y < h / 2 ? 170 - y * 60 / h + x * 20 / w : 90 + ((x / 64 + y / 48) % 2) * 20;
      // The block covers rows 3/5 to 4/5 and a sixth of the width and moves 8 pixels per frame.
      // The double modulo keeps a negative remainder in 0..w-1.
      const bool car = y > h * 3 / 5 && y < h * 4 / 5 && ((x - index * 8) % w + w) % w < w / 6;
      if (car) luma = 60;
      // The top three bits of the generator give 0..7, so the noise is -4..3, and every luma stays
      // within 56..193.
      row[x] = uint8_t(luma + int(noise >> 29) - 4);
    }
  }
  for (int plane = 1; plane < 3; ++plane) {
    for (int y = 0; y < (h + 1) / 2; ++y) {
      uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
      // Chroma is tinted in the top quarter and neutral (128) below.
      for (int x = 0; x < (w + 1) / 2; ++x) row[x] = uint8_t(y < h / 4 ? (plane == 1 ? 150 : 110) : 128);
    }
  }
}

// One packed 8-bit I420 picture into the frame's planes.
void CopyI420(AVFrame* frame, const std::vector<uint8_t>& picture) {
  // The packed picture must hold all three planes; the source advances width bytes per row while
  // the frame uses its linesize.
  const uint8_t* from = picture.data();
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? frame->width : (frame->width + 1) / 2;
    const int height = plane == 0 ? frame->height : (frame->height + 1) / 2;
    for (int y = 0; y < height; ++y, from += width) {
      std::memcpy(frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane], from, size_t(width));
    }
  }
}

void FillPicture(AVFrame* frame, int index, TTestPattern pattern) {
  switch (pattern) {
    case TTestPattern::Quadrants: FillQuadrants(frame); break;
    case TTestPattern::Scene: FillScene(frame, index); break;
    case TTestPattern::Gradient: FillGradient(frame, index); break;
  }
}

void Collect(AVCodecContext* ctx, AVPacket* packet, std::vector<TTestPacket>& out) {
  while (avcodec_receive_packet(ctx, packet) == 0) {
    // The pts is the frame index set in EncodeTestPackets, so DisplayIndex is the display position
    // even when B-frames reorder the packets.
    out.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                   (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->pts});
    av_packet_unref(packet);
  }
}

}  // namespace

std::vector<TTestPacket> EncodeTestPackets(const TTestEncoding& Encoding) {
  std::vector<TTestPacket> pictures;
  const AVCodec* codec = avcodec_find_encoder_by_name(Encoding.Codec);
  const AVPixelFormat format = av_get_pix_fmt(Encoding.PixelFormat);
  if (codec == nullptr || format == AV_PIX_FMT_NONE) return pictures;
  // Quieter, never louder: a codec under test may have silenced libavutil.
  if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = Encoding.Width;
  ctx->height = Encoding.Height;
  ctx->pix_fmt = format;
  // With a 1/25 time base, each pts counts whole frames.
  ctx->time_base = AVRational{1, 25};
  ctx->framerate = AVRational{25, 1};
  ctx->max_b_frames = Encoding.BFrames;
  ctx->thread_count = 1;
  if (Encoding.KeyInterval > 0) ctx->gop_size = Encoding.KeyInterval;
  if (Encoding.BitRate > 0) ctx->bit_rate = Encoding.BitRate;
  // The result is not checked, so an encoder without a "preset" option still opens.
  av_opt_set(ctx->priv_data, "preset", Encoding.Preset, 0);
  if (std::string(Encoding.Codec) == "libx265") {
    av_opt_set(ctx->priv_data, "x265-params", "log-level=error:pools=none:frame-threads=1:min-cu-size=8", 0);
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    frame->format = format;
    frame->width = Encoding.Width;
    frame->height = Encoding.Height;
    if (av_frame_get_buffer(frame, 0) == 0) {
      // Given pictures set the count, and Frames is then ignored.
      const int frames = Encoding.Pictures != nullptr ? int(Encoding.Pictures->size()) : Encoding.Frames;
      for (int i = 0; i < frames; ++i) {
        // The encoder may still hold the previous picture's buffers; this gives the frame buffers
        // it can write.
        if (av_frame_make_writable(frame) != 0) break;
        if (Encoding.Pictures != nullptr) {
          CopyI420(frame, (*Encoding.Pictures)[size_t(i)]);
        } else {
          FillPicture(frame, i, Encoding.Pattern);
        }
        frame->pts = i;
        // A refused frame ends the feeding, but the flush below still runs.
        if (avcodec_send_frame(ctx, frame) != 0) break;
        Collect(ctx, packet, pictures);
      }
      // The null frame makes the encoder give out the packets it still holds, including reordered
      // B-frames.
      avcodec_send_frame(ctx, nullptr);
      Collect(ctx, packet, pictures);
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return pictures;
}

std::vector<std::vector<uint8_t>> EncodeTestPictures(const TTestEncoding& Encoding) {
  std::vector<std::vector<uint8_t>> pictures;
  // Each packet's bytes are moved out of the temporary result, not copied.
  for (TTestPacket& packet : EncodeTestPackets(Encoding)) pictures.push_back(std::move(packet.Data));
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

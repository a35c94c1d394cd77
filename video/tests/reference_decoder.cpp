/*
 * Feeds each test packet to a libavcodec decoder found by name and packs every 8-bit 4:2:0 picture
 * it returns with PackI420. Pictures are collected after each send and again after a final drain,
 * so they come out in the decoder's output order. Any failure, whether no decoder, a refused
 * packet or a picture of another format, empties the whole result.
 */
#include "video/tests/reference_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace ostravix::test {
namespace {

// Takes every picture the decoder has ready; false when one is not 8-bit 4:2:0.
bool Collect(AVCodecContext* ctx, AVFrame* frame, std::vector<std::vector<uint8_t>>& pictures) {
  // A nonzero return also means "needs more input" or "drained", and neither counts as failure
  // here.
  while (avcodec_receive_frame(ctx, frame) == 0) {
    const bool planar420 = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
    if (planar420) pictures.push_back(PackI420(frame->data, frame->linesize, frame->width, frame->height));
    av_frame_unref(frame);
    // The frame is unreferenced before returning false, so the caller can still free it.
    if (!planar420) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> PackI420(const uint8_t* const Planes[3], const int32_t RowLengths[3], int Width, int Height) {
  std::vector<uint8_t> picture;
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma is half size rounded up: a 17 x 9 picture packs 153 luma bytes, then two 9 x 5 planes
    // of 45, 243 in all.
    const int width = plane == 0 ? Width : (Width + 1) / 2;
    const int height = plane == 0 ? Height : (Height + 1) / 2;
    for (int y = 0; y < height; ++y) {
      // Only width bytes of each row are copied, so padding past the width is dropped.
      const uint8_t* row = Planes[plane] + ptrdiff_t(y) * RowLengths[plane];
      picture.insert(picture.end(), row, row + width);
    }
  }
  return picture;
}

std::vector<std::vector<uint8_t>> ReferenceDecode(const char* Decoder, const std::vector<TTestPacket>& Packets) {
  std::vector<std::vector<uint8_t>> pictures;
  const AVCodec* codec = avcodec_find_decoder_by_name(Decoder);
  AVCodecContext* ctx = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Once good is false, every later send and the drain are skipped.
  bool good = ctx != nullptr && avcodec_open2(ctx, codec, nullptr) == 0;
  for (size_t i = 0; good && i < Packets.size(); ++i) {
    good = av_new_packet(packet, int(Packets[i].Data.size())) == 0;
    if (!good) break;
    std::memcpy(packet->data, Packets[i].Data.data(), Packets[i].Data.size());
    good = avcodec_send_packet(ctx, packet) == 0 && Collect(ctx, frame, pictures);
    av_packet_unref(packet);
  }
  // Draining hands out what the stream's reordering still holds.
  good = good && avcodec_send_packet(ctx, nullptr) == 0 && Collect(ctx, frame, pictures);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  // Only a complete result is returned.
  if (!good) pictures.clear();
  return pictures;
}

}  // namespace ostravix::test

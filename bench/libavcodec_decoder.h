// libavcodec's H.264 decoder as an application would call it: one thread, low delay, one
// picture per packet. The reference the benchmarks set beside our codec library. Not the
// tests' video/tests/reference_decoder.h, which decodes a whole stream, drains it and
// copies every picture out: here each packet is timed, and its picture is libavcodec's own.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstdint>
#include <vector>

namespace ostravix::bench {

class TLibavcodecDecoder {
public:
  TLibavcodecDecoder() {
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    context_ = avcodec_alloc_context3(h264);
    context_->thread_count = 1;
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context_, h264, nullptr);
  }
  ~TLibavcodecDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  TLibavcodecDecoder(const TLibavcodecDecoder&) = delete;
  TLibavcodecDecoder& operator=(const TLibavcodecDecoder&) = delete;

  // The picture of the packet, or null.
  const AVFrame* Decode(const uint8_t* Data, size_t Size) {
    av_frame_unref(frame_);
    packet_->data = const_cast<uint8_t*>(Data);
    packet_->size = int(Size);
    if (avcodec_send_packet(context_, packet_) != 0) return nullptr;
    return avcodec_receive_frame(context_, frame_) == 0 ? frame_ : nullptr;
  }
  const AVFrame* Decode(const std::vector<uint8_t>& Data) { return Decode(Data.data(), Data.size()); }

private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = av_packet_alloc();
  AVFrame* frame_ = av_frame_alloc();
};

}  // namespace ostravix::bench

// Pictures and videos the peer's tests make for themselves: small JPEG files through
// libjpeg-turbo and a short MPEG-4 video through libavformat/libavcodec.
#pragma once

#include <turbojpeg.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "core/base/types.h"

namespace ostravix::peer::test {

// A folder under the temporary folder, removed with the object.
class TTempFolder {
public:
  explicit TTempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// The w x h picture of rgb (3 bytes a pixel, rows top down) as a JPEG of quality 80.
inline TBytes CompressJpeg(const std::vector<uint8_t>& rgb, int w, int h) {
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, TJSAMP_420, 80, 0);
  TBytes jpeg(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

// A w x h JPEG whose colour depends on seed, so files differ.
inline TBytes MakeJpeg(int w, int h, int seed) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + seed * 31);
  return CompressJpeg(rgb, w, h);
}

inline void WriteFile(const std::string& path, const TBytes& data) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                              static_cast<std::streamsize>(data.size()));
}

// Count w x h JPEG files in Folder whose names sort in the reverse of the order they were
// made in (so a sender that went by making order would be caught); answers the pictures in
// name order.
inline std::vector<TBytes> MakeJpegFolder(const TTempFolder& Folder, int Count, int w, int h) {
  std::vector<TBytes> byName(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    const int rank = Count - 1 - i;
    byName[static_cast<size_t>(rank)] = MakeJpeg(w, h, i);
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%02d.jpg", rank);
    WriteFile(Folder / name, byName[static_cast<size_t>(rank)]);
  }
  return byName;
}

// The size of a JPEG from its header; false when it is not one.
inline bool JpegSize(const TBytes& jpeg, int& w, int& h) {
  tjhandle tj = tjInitDecompress();
  int sub = 0, space = 0;
  const bool ok = tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &space) == 0;
  tjDestroy(tj);
  return ok;
}

// Writes Frames frames of w x h as MPEG-4 part 2 (or Motion JPEG, as a camera sends, in
// full-range YUV) into path (the container from its extension); false when libavcodec
// cannot.
inline bool MakeVideo(const std::string& path, int w, int h, int Frames, AVCodecID Codec = AV_CODEC_ID_MPEG4) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, nullptr, path.c_str()) < 0) return false;
  const AVCodec* codec = avcodec_find_encoder(Codec);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVStream* stream = avformat_new_stream(oc, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = enc != nullptr && stream != nullptr && frame != nullptr && packet != nullptr;
  if (ok) {
    enc->width = w;
    enc->height = h;
    enc->pix_fmt = Codec == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, 25};
    enc->gop_size = 5;
    enc->max_b_frames = 0;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    stream->time_base = enc->time_base;
    ok = avcodec_open2(enc, codec, nullptr) == 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0 &&
         avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
  }
  auto drain = [&] {
    while (avcodec_receive_packet(enc, packet) == 0) {
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(oc, packet);
    }
  };
  if (ok) {
    frame->format = enc->pix_fmt;
    frame->width = w;
    frame->height = h;
    ok = av_frame_get_buffer(frame, 0) == 0;
    for (int i = 0; ok && i < Frames; ++i) {
      ok = av_frame_make_writable(frame) == 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x + y + i * 8);
      for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
          frame->data[1][y * frame->linesize[1] + x] = 128;
          frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(64 + i);
        }
      frame->pts = i;
      ok = ok && avcodec_send_frame(enc, frame) == 0;
      drain();
    }
    avcodec_send_frame(enc, nullptr);
    drain();
    ok = av_write_trailer(oc) == 0 && ok;
    avio_closep(&oc->pb);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avformat_free_context(oc);
  return ok;
}

}  // namespace ostravix::peer::test

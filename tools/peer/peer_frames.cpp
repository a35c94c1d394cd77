/*
 * Two frame sources behind TFrameSource. The folder source reads its sorted files one per Next
 * call and types each: JPEG as 1, H.264 by scanning for an IDR slice. The video source pulls
 * decoded pictures from libavcodec and feeds it packets only when it asks for more. It converts
 * each picture to packed RGB24, scaling when asked, and compresses that to JPEG. ListFrameFiles
 * fixes the order and kind that OpenFolderFrames hands to the folder source, and OpenVideoFrames
 * keeps the video source only when Open succeeds.
 */
#include "tools/peer/peer_frames.h"

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "core/protocol/command_frame.h"
#include "video/bitstream/h26x_syntax.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace ostravix::peer {
namespace {

namespace fs = std::filesystem;

// The NAL unit type is the low five bits of the byte after a start code: a header 0x65 gives 5
// (IDR, frame type 300), while 0x41 gives 1 (frame type 301).
constexpr int kNalIdrSlice = 5;

TFolderKind KindOf(const fs::path& path) {
  std::string ext = path.extension().string();
  // The extension is lowered byte by byte, so ".JPG" and ".H264" count as well; any other
  // extension is None, and the listing skips that file.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".jpg" || ext == ".jpeg") return TFolderKind::Jpeg;
  if (ext == ".h264" || ext == ".264") return TFolderKind::H264;
  return TFolderKind::None;
}

class TFolderFrames final : public TFrameSource {
public:
  TFolderFrames(std::vector<std::string> files, TFolderKind kind) : files_(std::move(files)), kind_(kind) {}

  // next_ moves on before the file is read, so after a failure another call tries the following
  // file, and the label's index is the file's place in the sorted list.
  bool Next(TFrame& Frame, std::string& Error) override {
    if (next_ >= files_.size()) return false;
    const std::string& file = files_[next_++];
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    // Larger than that, the file could not travel as one frame: the server would close.
    if (!ec && size > kDefaultMaxCommandFrameSize) {
      Error = file + " is larger than a frame may be";
      return false;
    }
    std::ifstream in(file, std::ios::binary);
    // A size that could not be taken skips the limit test above and fails here, with the same
    // message as a file that does not open.
    if (ec || !in) {
      Error = "cannot read " + file;
      return false;
    }
    Frame.Data.resize(size_t(size));
    // The buffer is sized from the earlier size query; a file that has since shrunk reads short
    // and fails here.
    if (!in.read(reinterpret_cast<char*>(Frame.Data.data()), std::streamsize(size))) {
      Error = "cannot read " + file;
      return false;
    }
    Frame.Type = kind_ == TFolderKind::H264 ? H264FrameTypeOf(Frame.Data) : kJpegFrameType;
    Frame.Label = {fs::path(file).filename().string(), int64_t(next_ - 1)};
    return true;
  }

private:
  std::vector<std::string> files_;
  TFolderKind kind_;
  size_t next_ = 0;
};

// A decoded picture larger than this is refused rather than converted: the header of a
// broken file could otherwise ask for gigabytes.
constexpr int kMaxVideoSide = 8192;
constexpr int kJpegQuality = 85;

// Open must succeed before Next or Rate is called, since both use format_, stream_ and codec_
// without checks. The destructor releases whatever a failed Open got as far as allocating.
class TVideoFrames final : public TFrameSource {
public:
  TVideoFrames(int32_t Width, int32_t Height) : width_(Width), height_(Height) {}
  ~TVideoFrames() override {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (jpeg_ != nullptr) tjDestroy(jpeg_);
  }

  bool Open(const std::string& File, std::string& Error) {
    if (const int rc = avformat_open_input(&format_, File.c_str(), nullptr, nullptr); rc < 0) {
      // The system's reason for a file ("No such file or directory"), FFmpeg's for a
      // stream or a file it cannot read.
      char reason[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(rc, reason, sizeof reason);
      Error = "cannot open " + File + ": " + reason;
      return false;
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) {
      Error = "cannot read the streams of " + File;
      return false;
    }
    const AVCodec* decoder = nullptr;
    // stream_ is the only stream whose packets Feed passes to the decoder; audio and other streams
    // are read and dropped.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || decoder == nullptr) {
      Error = File + " has no decodable video stream";
      return false;
    }
    codec_ = avcodec_alloc_context3(decoder);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    jpeg_ = tjInitCompress();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr || jpeg_ == nullptr ||
        avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0) {
      Error = "cannot open the video decoder for " + File;
      return false;
    }
    return true;
  }

  double Rate() const override {
    const AVRational rate = av_guess_frame_rate(format_, format_->streams[stream_], nullptr);
    // A rate with a zero or negative part reads as 0, the "does not say" of TFrameSource.
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
  }

  bool Next(TFrame& Frame, std::string& Error) override {
    while (true) {
      const int rc = avcodec_receive_frame(codec_, frame_);
      Frame.Type = kJpegFrameType;
      // Type and label are set before the outcome is known; the index is decoded_ before it counts
      // this picture, so the first picture is 0.
      Frame.Label = {"", decoded_};
      if (rc == 0) {
        ++decoded_;
        return Encode(Frame.Data, Error);
      }
      // The end of the video after the flush is a plain end, with Error left empty.
      if (rc == AVERROR_EOF) return false;
      if (rc != AVERROR(EAGAIN)) {
        Error = "the video does not decode";
        return false;
      }
      // Feed asks for more only after the decoder answered EAGAIN.
      if (!Feed()) return false;
    }
  }

private:
  // Sends the next packet of the video stream to the decoder, or the end of stream.
  bool Feed() {
    while (!drained_) {
      if (av_read_frame(format_, packet_) < 0) {
        // At the end of the file a null packet is sent once to flush the decoder, which then gives
        // its held pictures and, after them, AVERROR_EOF.
        drained_ = true;
        avcodec_send_packet(codec_, nullptr);
        return true;
      }
      const bool ours = packet_->stream_index == stream_;
      const int rc = ours ? avcodec_send_packet(codec_, packet_) : 0;
      av_packet_unref(packet_);
      // A packet with invalid data does not end the video: the decoder goes on with the next one.
      if (ours) return rc == 0 || rc == AVERROR(EAGAIN) || rc == AVERROR_INVALIDDATA;
    }
    return false;
  }

  bool Encode(TBytes& Jpeg, std::string& Error) {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0 || w > kMaxVideoSide || h > kMaxVideoSide) {
      Error = "the video's picture size is out of range";
      return false;
    }
    // Each side given as 0 keeps the picture's own: Width 640 with Height 0 on a 1920x1080 video
    // gives 640x1080.
    const int ow = width_ > 0 ? width_ : w, oh = height_ > 0 ? height_ : h;
    bool fullRange = frame_->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = PlainFormat(static_cast<AVPixelFormat>(frame_->format), fullRange);
    // The cached context is reused while size and formats stay the same, so a steady video builds
    // one scaler.
    scaler_ = sws_getCachedContext(scaler_, w, h, format, ow, oh, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
    if (scaler_ == nullptr) {
      Error = "the video's pixel format cannot be converted";
      return false;
    }
    // The range is set after the context is fetched, since a newly built scaler starts from its
    // own defaults.
    SetSourceRange(fullRange);
    // Packed RGB, three bytes a pixel with no row padding: 640x480 takes 921600 bytes.
    rgb_.resize(static_cast<size_t>(ow) * oh * 3);
    uint8_t* planes[4] = {rgb_.data(), nullptr, nullptr, nullptr};
    int strides[4] = {ow * 3, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, h, planes, strides);
    // The decoded picture is released as soon as it is converted; frame_ is reused by the next
    // receive.
    av_frame_unref(frame_);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With flags 0 TurboJPEG allocates out itself, so it is freed both on failure and after the
    // copy; chroma is subsampled 4:2:0.
    if (tjCompress2(jpeg_, rgb_.data(), ow, ow * 3, oh, TJPF_RGB, &out, &size, TJSAMP_420, kJpegQuality, 0) != 0) {
      tjFree(out);
      Error = "the frame does not encode as JPEG";
      return false;
    }
    Jpeg.assign(out, out + size);
    tjFree(out);
    return true;
  }

  // A camera's MJPEG decodes to the full-range "J" formats, which libswscale takes only
  // with a warning on stderr and a new scaler for every picture: they go as their plain
  // formats, with the full range set on the scaler.
  static AVPixelFormat PlainFormat(AVPixelFormat Format, bool& FullRange) {
    static const std::pair<AVPixelFormat, AVPixelFormat> plain[] = {
        {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P}, {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P},
        {AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P}, {AV_PIX_FMT_YUVJ440P, AV_PIX_FMT_YUV440P},
        {AV_PIX_FMT_YUVJ411P, AV_PIX_FMT_YUV411P}};
    for (const auto& [j, p] : plain) {
      if (Format == j) {
        FullRange = true;
        return p;
      }
    }
    return Format;
  }

  void SetSourceRange(bool FullRange) {
    int *inverse = nullptr, *table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    // Only the source range is rewritten, and only when it differs; the other settings go back as
    // they were read. If they cannot be read, the scaler is left unchanged.
    if (sws_getColorspaceDetails(scaler_, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                 &saturation) < 0 ||
        sourceRange == int(FullRange)) {
      return;
    }
    sws_setColorspaceDetails(scaler_, inverse, int(FullRange), table, targetRange, brightness, contrast, saturation);
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  tjhandle jpeg_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int stream_ = -1;
  bool drained_ = false;
  int64_t decoded_ = 0;  // frames decoded so far
  TBytes rgb_;
};

}  // namespace

int32_t H264FrameTypeOf(const TBytes& Unit) {
  // The scan stops short of the last bytes, so a start code cut off at the end is no NAL;
  // a 4-byte start code is a zero byte before a 3-byte one. A unit past INT_MAX bytes is
  // scanned in its first INT_MAX, where any IDR slice's header is.
  const int len = int(std::min<size_t>(Unit.size(), INT_MAX));
  const bool idr = FindStartCode(Unit.data(), len, 0, [](uint8_t header) { return (header & 0x1F) == kNalIdrSlice; }) >= 0;
  return idr ? kH264KeyFrameType : kH264FrameType;
}

bool ListFrameFiles(const std::string& Folder, std::vector<std::string>& Files, TFolderKind& Kind,
                    std::string& Error) {
  std::error_code ec;
  fs::directory_iterator it(Folder, ec);
  if (ec) {
    Error = "cannot list " + Folder + ": " + ec.message();
    return false;
  }
  std::vector<fs::path> found;
  Kind = TFolderKind::None;
  for (const fs::directory_entry& entry : it) {
    const TFolderKind kind = KindOf(entry.path());
    // A folder named "x.jpg" passes the extension test and is dropped by the regular-file test; so
    // is an entry whose type cannot be read.
    if (kind == TFolderKind::None || !entry.is_regular_file(ec)) continue;
    // The first matching file fixes Kind; a file of the other kind fails the listing, leaving
    // Files untouched.
    if (Kind != TFolderKind::None && kind != Kind) {
      Error = Folder + " holds both JPEG and H.264 files: a folder's frames are of one kind";
      return false;
    }
    Kind = kind;
    found.push_back(entry.path());
  }
  // Names are compared as bytes, so "frame10.jpg" comes before "frame2.jpg"; numbered frames need
  // zero padding to keep their order.
  std::sort(found.begin(), found.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  Files.clear();
  for (const fs::path& p : found) Files.push_back(p.string());
  return true;
}

std::unique_ptr<TFrameSource> OpenFolderFrames(const std::string& Folder, std::string& Error) {
  std::vector<std::string> files;
  TFolderKind kind = TFolderKind::None;
  if (!ListFrameFiles(Folder, files, kind, Error)) return nullptr;
  // A folder that lists but holds no matching file is refused here rather than giving a source
  // that ends at once.
  if (files.empty()) {
    Error = Folder + " holds no JPEG (.jpg, .jpeg) or H.264 (.h264, .264) file";
    return nullptr;
  }
  return std::make_unique<TFolderFrames>(std::move(files), kind);
}

std::unique_ptr<TFrameSource> OpenVideoFrames(const std::string& File, std::string& Error, int32_t Width,
                                              int32_t Height) {
  auto source = std::make_unique<TVideoFrames>(Width, Height);
  // On failure the source is destroyed here, and its destructor frees the contexts Open had
  // allocated.
  if (!source->Open(File, Error)) return nullptr;
  return source;
}

}  // namespace ostravix::peer

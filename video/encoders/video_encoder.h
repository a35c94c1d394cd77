// Video encoders: a bitmap in, a compressed frame out. An encoder fixes its output size
// at its first picture, scales every picture to it, and tells the frame type code of what
// it produced. Encoders never raise: they answer a TEncodeResult.
//
// Encoder types (CreateVideoEncoderOfType): 1 the JPEG codec library's encoder, 2 the
// native JPEG encoder over libjpeg-turbo, 3 MPEG-4 and 4 H.264 through the product line's
// codec libraries. An encoder is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "core/threading/buffer.h"
#include "core/base/memory_stream.h"
#include "core/serialization/video_frame.h"
#include "platform/fast_dib.h"

namespace ostravix {

enum TVideoEncoderRateControl : uint8_t { rcQuality = 0, rcBitrate = 1 };

struct TVideoEncodingParameters {
  int32_t Width = 320;
  int32_t Height = 240;
  bool KeepAspectRatio = false;
  int32_t Quality = 70;
  int32_t FrameRate = 20;
  TVideoEncoderRateControl RateControl = rcQuality;
  int32_t Bitrate = 1048576;
  int32_t IDistance = 20;
};

constexpr TVideoEncodingParameters DefaultVideoEncodingParameters{};

enum TEncodeResult : uint8_t { erError = 0, erLibraryNotLoaded = 1, erNotInitialized = 2, erOK = 3 };

// Where an encoder writes a frame: room is reserved first and the length fixed last; an
// abandoned write leaves the length as it was.
class TEncodeTarget {
public:
  virtual ~TEncodeTarget() = default;
  // Room for Capacity bytes from the start; null when there is none.
  virtual uint8_t* Reserve(int32_t Capacity) = 0;
  virtual void Commit(int32_t Size) = 0;
  virtual void Abandon() = 0;
};

class TBufferEncodeTarget : public TEncodeTarget {
public:
  explicit TBufferEncodeTarget(TBuffer& Buffer) : buffer_(Buffer), oldSize_(Buffer.GetSize()) {}
  uint8_t* Reserve(int32_t Capacity) override;
  void Commit(int32_t Size) override { buffer_.SetSize(Size); }
  void Abandon() override { buffer_.SetSize(oldSize_); }

private:
  TBuffer& buffer_;
  int oldSize_;
};

class TStreamEncodeTarget : public TEncodeTarget {
public:
  explicit TStreamEncodeTarget(TMemoryStream& Stream) : stream_(Stream), oldSize_(Stream.Size()) {}
  uint8_t* Reserve(int32_t Capacity) override;
  void Commit(int32_t Size) override { stream_.SetSize(Size); }
  void Abandon() override { stream_.SetSize(oldSize_); }

private:
  TMemoryStream& stream_;
  int64_t oldSize_;
};

class TVideoEncoder {
public:
  explicit TVideoEncoder(const TVideoEncodingParameters& AEncodingParameters);
  virtual ~TVideoEncoder() = default;
  TVideoEncoder(const TVideoEncoder&) = delete;
  TVideoEncoder& operator=(const TVideoEncoder&) = delete;

  // The frame replaces Buffer's content. The base hands the buffer to EncodeInto.
  virtual TEncodeResult Encode(const TFastDIB& Bitmap, TBuffer& Buffer, uint16_t& FrameType);
  // The frame replaces Stream's content. The base hands the stream to EncodeInto.
  virtual TEncodeResult Encode(const TFastDIB& Bitmap, TMemoryStream& Stream, uint16_t& FrameType);
  // Clears VideoFrame, encodes into the encoder's own buffer, and on erOK points the frame
  // at that buffer (valid until the next call) with the time of now.
  virtual TEncodeResult Encode(const TFastDIB& Bitmap, TVideoFrame& VideoFrame);
  // Does nothing in every encoder.
  virtual void ForceIFrame() {}

  static TVideoCompressionType GetCompressionType() { return vcNone; }

  // The parameters given, with the size as fitted at the first picture.
  const TVideoEncodingParameters& EncodingParameters() const { return EncodingParameters_; }

protected:
  // Encodes straight into the output's memory, for encoders that can; the base answers
  // erError.
  virtual TEncodeResult EncodeInto(const TFastDIB& Bitmap, TEncodeTarget& Target, uint16_t& FrameType);

  // Fixes Width and Height from the first picture: both above 0 fit the picture into them
  // (keeping its aspect ratio when asked, else never enlarging it); otherwise the picture's
  // own size. Only the first call does anything.
  void FitEncodingSize(const TFastDIB& Bitmap);

  // The picture as a 24-bit top-down bitmap of the fitted size: the bitmap itself when it
  // is one already, else its resample into the encoder's work bitmap. Null when the work
  // bitmap cannot take the size.
  const TFastDIB* ScaleToEncodingSize(const TFastDIB& Bitmap);

  TVideoEncodingParameters EncodingParameters_;

private:
  bool sizeFitted_ = false;
  TFastDIB ScaledBitmap;
  TBuffer FrameBuffer;
};

// An encoder type's class-level answers and constructor.
struct TVideoEncoderClass {
  TVideoCompressionType (*GetCompressionType)();
  std::unique_ptr<TVideoEncoder> (*Create)(const TVideoEncodingParameters& Parameters);
};

// The class of encoder type 1 to 4; null for any other value.
const TVideoEncoderClass* GetVideoEncoderClass(int32_t EncoderType);
// A new encoder of the type, owned by the caller; null when the type has no class.
std::unique_ptr<TVideoEncoder> CreateVideoEncoderOfType(int32_t EncoderType, const TVideoEncodingParameters& Parameters);

}  // namespace ostravix

/*
 * There are two JPEG encoders. The library one reserves worst-case room from JPEGOutputCapacity
 * and has the library compress the scaled 24-bit picture straight into the target. The native one
 * bypasses EncodeInto: it paints each picture onto a canvas of the fitted size and compresses that
 * canvas with TJPEGImage. It writes the result to a stream, and its buffer overload copies from
 * its own stream.
 */
#include "video/encoders/video_encoder_jpeg.h"

#include <algorithm>
#include <limits>

#include "video/pictures/image_helpers.h"

namespace ostravix {

int32_t JPEGOutputCapacity(int width, int height) {
  // Rounds up to a multiple of 16, with negatives taken as 0; for example, 100 becomes 112.
  const auto pad16 = [](int v) { return (int64_t{std::max(v, 0)} + 15) / 16 * 16; };
  // For 100x50: 112 * 64 * 3 + 2048 = 23552 bytes.
  const int64_t worst = pad16(width) * pad16(height) * 3 + 2048;
  // This is the raw 24-bit size using padded DIB rows; int64 keeps the products from overflowing.
  const int64_t raw = int64_t{DIBRowLength(std::max(width, 0), 24)} * std::max(height, 0);
  // The larger of the two is clamped to the int32 maximum for very large pictures.
  return static_cast<int32_t>(std::min<int64_t>(std::max(worst, raw), std::numeric_limits<int32_t>::max()));
}

// The procedures are copied, so the encoder frees its handle with the library's own.
TVideoEncoderJPEGIPP::TVideoEncoderJPEGIPP(const TVideoEncodingParameters& AEncodingParameters)
    : TVideoEncoder(AEncodingParameters), Procs(CodecJPEGLibrary().Procs()) {
  // A handle is taken only when the library is loaded and both the create and encode procedures
  // exist.
  if (CodecJPEGLoaded() && Procs.JPEGCreateEncoder && Procs.JPEGEncode) Handle = Procs.JPEGCreateEncoder();
}

TVideoEncoderJPEGIPP::~TVideoEncoderJPEGIPP() {
  // The free procedure is checked on its own, since a handle may exist without it.
  if (Handle && Procs.JPEGFreeEncoder) Procs.JPEGFreeEncoder(Handle);
}

TEncodeResult TVideoEncoderJPEGIPP::EncodeInto(const TFastDIB& Bitmap, TEncodeTarget& Target, uint16_t& FrameType) {
  if (!Handle) return erLibraryNotLoaded;
  FitEncodingSize(Bitmap);
  const TFastDIB* scaled = ScaleToEncodingSize(Bitmap);
  if (!scaled) return erError;
  // size goes in as the room reserved and comes back from the library as the JPEG length.
  int32_t size = JPEGOutputCapacity(scaled->Width(), scaled->AbsHeight());
  uint8_t* dest = Target.Reserve(size);
  if (!dest || !Procs.JPEGEncode(Handle, scaled->Bits(), scaled->Width(), scaled->AbsHeight(),
                                 QRV_JPEG_FORMAT_BGR24, EncodingParameters_.Quality, dest, &size)) {
    Target.Abandon();
    return erError;
  }
  Target.Commit(size);
  FrameType = 1;
  return erOK;
}

TVideoEncoderJPEGNative::TVideoEncoderJPEGNative(const TVideoEncodingParameters& AEncodingParameters)
    : TVideoEncoder(AEncodingParameters) {
  // Quality is fixed here, so it is read from the parameters only once.
  Image.CompressionQuality = EncodingParameters_.Quality;
  Image.Performance = jpBestSpeed;
}

bool TVideoEncoderJPEGNative::PaintCanvas(const TFastDIB& Bitmap) {
  // The canvas is built at the first picture, which also fixes the size. If SetSize fails,
  // CanvasBitmap stays null and the next picture retries.
  if (!CanvasBitmap) {
    FitEncodingSize(Bitmap);
    auto canvas = Create24BitBitmap();
    if (!canvas->SetSize(EncodingParameters_.Width, EncodingParameters_.Height, 24)) return false;
    CanvasBitmap = std::move(canvas);
  }
  // A picture already at the canvas size is drawn directly, with no resampling.
  if (CanvasBitmap->Width() == Bitmap.Width() && CanvasBitmap->AbsHeight() == Bitmap.AbsHeight()) {
    Bitmap.Draw(*CanvasBitmap, 0, 0);
    return true;
  }
  // The work bitmap keeps the source's row order, with a negative height for a top-down picture.
  const int height = Bitmap.IsTopDown() ? -EncodingParameters_.Height : EncodingParameters_.Height;
  if (!WorkBitmap.SetSize(EncodingParameters_.Width, height, 24)) return false;
  ResampleBitmap(Bitmap, WorkBitmap, 1);
  WorkBitmap.Draw(*CanvasBitmap, 0, 0);
  return true;
}

TEncodeResult TVideoEncoderJPEGNative::Encode(const TFastDIB& Bitmap, TMemoryStream& Stream, uint16_t& FrameType) {
  if (!PaintCanvas(Bitmap)) return erError;
  // The stream is cleared only after painting succeeds, so a compress failure leaves it empty.
  Stream.Clear();
  if (!Image.Compress(*CanvasBitmap)) return erError;
  Stream.Write(Image.Data(), static_cast<int>(Image.Size()));
  FrameType = 1;
  return erOK;
}

TEncodeResult TVideoEncoderJPEGNative::Encode(const TFastDIB& Bitmap, TBuffer& Buffer, uint16_t& FrameType) {
  // This encodes into the member stream, then replaces Buffer's content with a copy of it.
  const TEncodeResult result = Encode(Bitmap, Stream, FrameType);
  if (result != erOK) return result;
  Buffer.ClearBuffer(false);
  Buffer.AppendBuffer(Stream.Memory(), static_cast<int>(Stream.Size()));
  return erOK;
}

}  // namespace ostravix

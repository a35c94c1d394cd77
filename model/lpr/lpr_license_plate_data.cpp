/*
 * Holds one plate read with its picture and moves it through a parameter block. Saving compresses
 * Picture to JPEG with the object's own codec, first drawing it into the work bitmap at 24 bits
 * when its depth differs. Loading decodes the JPEG into the work bitmap and only then copies it
 * into Picture.
 */
#include "model/lpr/lpr_license_plate_data.h"

#include <exception>

#include "video/decoders/video_decoder.h"
#include "video/pictures/image_helpers.h"

namespace ostravix {

TLPRLicensePlateData::TLPRLicensePlateData() : work_(Create24BitBitmap()) {
  jpeg_.CompressionQuality = kJPEGQuality;
  jpeg_.Performance = jpBestQuality;
}

// Delegating to the default constructor first sets up the work bitmap and the codec's quality,
// which Assign never copies.
TLPRLicensePlateData::TLPRLicensePlateData(const TLPRLicensePlateData& Source) : TLPRLicensePlateData() {
  Assign(Source);
}

TLPRLicensePlateData::~TLPRLicensePlateData() = default;

void TLPRLicensePlateData::Assign(const TLPRLicensePlateData& Source) {
  // A self-copy would resize Picture and then draw it onto itself.
  if (&Source == this) return;
  DateTime = Source.DateTime;
  LicensePlate = Source.LicensePlate;
  Data = Source.Data;
  const TFastDIB& from = Source.Picture;
  // When the size cannot be set, the date, plate text and recognition are already copied and the
  // picture keeps its old contents.
  if (!Picture.SetSize(from.Width(), from.Height(), from.BitCount())) return;
  // The colour table is copied before drawing, so a palette picture keeps its colours.
  Picture.Colors() = from.Colors();
  from.Draw(Picture, 0, 0);
}

TBytes TLPRLicensePlateData::JPEGData() const {
  try {
    const TFastDIB* source = &Picture;
    if (Picture.BitCount() != 24) {
      // AbsHeight gives the work bitmap a positive height whatever row order the picture has.
      if (!work_->SetSize(Picture.Width(), Picture.AbsHeight(), 24)) return {};
      Picture.Draw(*work_, 0, 0);
      source = work_.get();
    }
    // The compressor takes either row order: a 24-bit picture needs no copy first.
    if (!jpeg_.Compress(*source)) return {};
    return TBytes(jpeg_.Data(), jpeg_.Data() + jpeg_.Size());
  } catch (const std::exception&) {
    return {};
  }
}

bool TLPRLicensePlateData::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateDateTimeParam("DateTime", DateTime);
    // An empty JPEG from a failed compression is still written as empty Bytes, and saving still
    // answers True.
    Params.CreateBytesParam("JPEGData", JPEGData());
    Params.CreateStringParam("LicensePlate", LicensePlate);
    Params.CreateBytesParam("Data", Data.Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TLPRLicensePlateData::LoadParams(TCommParams& Params) {
  try {
    DateTime = Params.ReadDateTimeParam("DateTime");
    const std::span<const uint8_t> jpeg = Params.ReadBytesView("JPEGData");
    LicensePlate = Params.ReadStringParam("LicensePlate");
    const std::span<const uint8_t> data = Params.ReadBytesView("Data");
    Data.Deserialize(data);  // a partial recognition still travels with its picture
    // The picture is decoded last, so a failed decode leaves the other fields set.
    return DecodePicture(jpeg);
  } catch (const std::exception&) {
    return false;
  }
}

bool TLPRLicensePlateData::DecodePicture(std::span<const uint8_t> JPEG) {
  if (!jpeg_.LoadFromMemory(JPEG.data(), JPEG.size())) return false;
  const int bits = jpeg_.PixelBits();
  if (bits != 8 && bits != 24) return false;
  // The header's size is checked against the decoders' pixel cap and the bitmap's side
  // cap before a byte is set aside for it.
  if (!SizeDecoderOutput(*work_, jpeg_.Width(), jpeg_.Height(), bits)) return false;
  // An 8-bit JPEG needs a grey palette in the work bitmap so that copying it into the 24-bit
  // Picture gives grey pixels.
  if (bits == 8) work_->MakeGreyPalette();
  if (!jpeg_.DecodeInto(*work_)) return false;
  // Picture is resized only after the decode succeeded, which is what keeps a failed load from
  // touching it.
  if (!Picture.SetSize(work_->Width(), work_->AbsHeight(), 24)) return false;
  return work_->CopyRect(Picture, 0, 0, work_->Width(), work_->AbsHeight(), 0, 0);
}

}  // namespace ostravix

// TLPRLicensePlateData: one plate read with its picture, the payload of the plate answers
// of the LPR session protocol. Its block, in this order:
//
//   DateTime "DateTime" | Bytes "JPEGData" (the picture as JPEG, quality 70) |
//   String "LicensePlate" | Bytes "Data" (the recognition's block, lpr_recognition.h)
//
// The plate text travels twice: once on its own and once inside the recognition; the two
// are separate fields.
//
// An object is used by one thread at a time: saving reuses the object's JPEG codec and
// work bitmap, even through the const interface.
#pragma once

#include <memory>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/serializable_object.h"
#include "model/lpr/lpr_recognition.h"
#include "platform/fast_dib.h"
#include "platform/jpeg_image.h"

namespace ostravix {

class TLPRLicensePlateData : public TSerializableObject {
public:
  static constexpr int kJPEGQuality = 70;

  TLPRLicensePlateData();
  // A new object holding a copy of Source (Assign).
  TLPRLicensePlateData(const TLPRLicensePlateData& Source);
  TLPRLicensePlateData& operator=(const TLPRLicensePlateData&) = delete;
  ~TLPRLicensePlateData() override;

  // The four keys above. False when writing raised.
  bool SaveParams(TCommParams& Params) const override;
  // Reads the four keys, each required (absent or of another type: False, the ones read
  // before kept), loads the recognition from "Data" whatever that load answers, then
  // decodes "JPEGData" into a 24-bit bottom-up Picture (a greyscale JPEG included). A JPEG
  // that is empty, damaged, CMYK or larger than the decoders take (its header is checked
  // before anything is sized) gives False with the date, plate text and recognition set
  // and the picture as it was.
  bool LoadParams(TCommParams& Params) override;

  // Copies the date, both plate texts, the recognition with its characters, and the picture
  // at its size, row order and bit depth.
  virtual void Assign(const TLPRLicensePlateData& Source);

  // The picture as JPEG at quality 70, 24 bits whatever the picture's depth; empty for an
  // empty picture or when compressing fails.
  TBytes JPEGData() const;

  TDateTime DateTime;
  String LicensePlate;
  TLPRCustomLicensePlateData Data;  // the recognition
  TFastDIB Picture;

private:
  bool DecodePicture(std::span<const uint8_t> JPEG);

  mutable TJPEGImage jpeg_;
  // Where a picture of another depth is drawn before compressing, and where a JPEG is
  // decoded before it replaces the picture (so a failed decode leaves the picture alone).
  mutable std::unique_ptr<TFastDIB> work_;
};

}  // namespace ostravix

// H.264 Annex B streams: the start-code search, the sequence parameter set (enough of it
// for the picture size, the frame-number length and the VUI timing) and the stream parser
// that keeps the newest SPS and assembles pictures (two fields make one picture).
//
// The GPU decoders read a stream's size at each key frame: Reset, AddH264Frame, then
// SPS().GetWidth() and SPS().GetHeight(). Every read is bounded by the data given; no
// input raises out of these calls.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/types.h"
#include "core/serialization/video_frame.h"
#include "core/threading/buffer.h"

namespace ostravix {

// Offset of the first 00 00 01 at an offset from From to Len - 5 whose next byte has a NAL
// unit type (low five bits) below 20; -1 when there is none.
int FindH264StartCode(const uint8_t* Data, int Len, int From);

// The parsed sequence parameter set. Sizes and crops are 32-bit: a stream of 256 or more
// macroblocks across keeps its size.
class TH264ParsingCoreSps {
public:
  void Reset() { *this = TH264ParsingCoreSps(); }

  void SetReady() { Ready = true; }
  bool IsReady() const { return Ready; }

  // In pixels; each crop unit counts 2 pixels whatever the chroma format (the sizes are
  // only compared between key frames). Negative when the crops exceed the size.
  int64_t GetWidth() const { return int64_t{WidthInMbs} * 16 - 2 * int64_t{CropRight} - 2 * int64_t{CropLeft}; }
  int64_t GetHeight() const {
    return (2 - int64_t{FrameMbsOnly}) * HeightInMapUnits * 16 - 2 * int64_t{CropTop} - 2 * int64_t{CropBottom};
  }

  bool Ready = false;
  uint32_t TimeScale = 30;
  uint32_t NumUnitsInTick = 1;
  uint16_t SarWidth = 1;
  uint16_t SarHeight = 1;
  uint8_t ProfileIdc = 0;
  uint8_t LevelIdc = 0;
  uint8_t ChromaFormatIdc = 1;
  uint8_t SeparateColourPlane = 0;
  uint8_t Log2MaxPocLsb = 0;
  uint8_t Log2MaxFrameNum = 0;
  uint8_t FrameMbsOnly = 0;
  uint8_t PocType = 0;
  uint8_t DeltaPicOrderAlwaysZero = 0;
  uint32_t WidthInMbs = 0;
  uint32_t HeightInMapUnits = 0;
  uint32_t CropLeft = 0;
  uint32_t CropRight = 0;
  uint32_t CropTop = 0;
  uint32_t CropBottom = 0;
};

class TH264StreamParser {
public:
  // Receives each assembled picture; the frame's bytes live until the handler returns.
  // The handler must not call back into the parser.
  using TFrameEvent = std::function<void(TH264StreamParser* Sender, const TVideoFrame& Frame)>;

  TH264StreamParser() = default;
  TH264StreamParser(const TH264StreamParser&) = delete;
  TH264StreamParser& operator=(const TH264StreamParser&) = delete;

  // Forgets a pending field; the SPS, the settings NALs and the assembly buffer stay.
  void Reset();

  // Walks the NAL units of one frame: keeps each SPS (parsed) and the PPS behind it, and
  // delivers a picture through OnFrame at a frame slice or at the second field. A
  // Timestamp of 0 or less means now; FrameKind 0, 1, 2 gives frame type 300, 301, 302.
  void AddH264Frame(const uint8_t* Data, int Len, TDateTime Timestamp, int FrameKind);

  // The newest SPS that parsed; a failed parse leaves it as it was.
  const TH264ParsingCoreSps& SPS() const { return sps_; }
  // The newest SPS with the PPSs that followed it in the same frame, start codes included.
  const TBytes& SettingsNALs() const { return settingsNALs_; }
  const TBytes& SPSNAL() const { return spsNAL_; }
  const TBytes& PPSNAL() const { return ppsNAL_; }

  // Only NAL units with a nal_ref_idc above 0 (and the forbidden bit clear) are looked at.
  bool ReferenceNALsOnly = true;
  TFrameEvent OnFrame;

private:
  struct TWalk;

  bool ParseSPS(const uint8_t* Data, size_t Len);
  // 0 for a frame, 1 for a top field, 2 for a bottom field.
  int GetPictureStructure(const uint8_t* Data, size_t Len) const;
  // True when the walk ends here (a picture was delivered).
  bool AddSlice(TWalk& Walk, const uint8_t* Nal, int NalLen, int NalType);
  void Deliver(const uint8_t* Data, int Len, double Timestamp);

  TH264ParsingCoreSps sps_;
  TBytes settingsNALs_;
  TBytes spsNAL_;
  TBytes ppsNAL_;
  TBuffer assemblyBuffer_;
  uint16_t currentFrameType_ = 0;
  uint8_t fieldParity_ = kNoField;

  static constexpr uint8_t kNoField = 255;
};

}  // namespace ostravix

/*
 * Turns Annex B H.264 input into pictures. AddH264Frame splits one input at the start codes
 * FindH264StartCode finds. It keeps the newest SPS (parsed by ParseSPS) and the PPSs behind it,
 * and passes each slice to AddSlice. AddSlice uses GetPictureStructure, which depends on the
 * stored SPS, to tell frames from fields. It pairs fields through assemblyBuffer_ and
 * fieldParity_, which carry over between calls, and Deliver hands each result to OnFrame. Parsing
 * errors are caught inside ParseSPS and GetPictureStructure, so bad input never raises out of the
 * public calls.
 */
#include "video/bitstream/h264_stream_parser.h"

#include <algorithm>
#include <limits>

#include "core/base/date_text.h"
#include "video/bitstream/h26x_syntax.h"

namespace ostravix {
namespace {

constexpr int kNalSlice = 1;
constexpr int kNalIdrSlice = 5;
constexpr int kNalSPS = 7;
constexpr int kNalPPS = 8;
// Upper bound for the size and crop fields, so a value read under it, plus 1, still fits uint32_t.
constexpr int64_t kMax32 = std::numeric_limits<uint32_t>::max();

// The profiles whose SPS carries the chroma format, bit depths and scaling matrices.
bool HasChromaInfo(uint8_t profile) {
  switch (profile) {
    case 100: case 110: case 122: case 144: case 244: case 44: case 83: case 86: case 118: case 128:
    case 138: case 139: case 134: case 135:
      return true;
    default:
      return false;
  }
}

// Reads and discards the delta_scale values of one list. It stops after size entries or once the
// next scale is 0; for example, a delta of -8 from 8 gives 0 and ends the list.
void SkipScalingList(TBitstreamReader& r, int size) {
  int last = 8;
  int next = 8;
  for (int j = 0; j < size && next != 0; ++j) {
    const int delta = int(ReadSE(r, -128, 127));
    next = (last + delta + 256) % 256;
    if (next != 0) last = next;
  }
}

// Reads the start code up to its 01, then the NAL header byte.
void SkipNalStart(TBitstreamReader& r) {
  // Drops the zero bytes of the start code; the loop's last read consumes its 01.
  while (r.GetBits(8) == 0) {
  }
  SkipSyntax(r, 8);
}

// Only the aspect ratio and the timing are kept; nothing after timing_info is read.
void ParseVui(TBitstreamReader& r, TH264ParsingCoreSps& sps) {
  if (r.GetBitBoolean()) {  // aspect_ratio_info_present_flag
    const auto idc = uint8_t(r.GetBits(8));
    if (idc == kExtendedSar) {
      sps.SarWidth = uint16_t(r.GetBits(16));
      sps.SarHeight = uint16_t(r.GetBits(16));
    } else {
      // An index outside the table fails the parse through Require rather than being read out of
      // range.
      Require(idc < kSampleAspectRatioCount);
      sps.SarWidth = kSampleAspectRatios[idc][0];
      sps.SarHeight = kSampleAspectRatios[idc][1];
    }
  }
  if (r.GetBitBoolean()) SkipSyntax(r, 1);  // overscan_appropriate_flag
  if (r.GetBitBoolean()) {  // video_signal_type_present_flag
    SkipSyntax(r, 4);
    if (r.GetBitBoolean()) SkipSyntax(r, 24);  // colour primaries, transfer, matrix
  }
  if (r.GetBitBoolean()) {  // chroma_loc_info_present_flag
    r.GetUE();
    r.GetUE();
  }
  if (r.GetBitBoolean()) {  // timing_info_present_flag
    sps.NumUnitsInTick = uint32_t(r.GetBits(32));
    sps.TimeScale = uint32_t(r.GetBits(32));
    Require(sps.NumUnitsInTick != 0 && sps.TimeScale != 0);
  }
}

}  // namespace

int FindH264StartCode(const uint8_t* Data, int Len, int From) {
  // 00 00 01 followed by a NAL type of 20 or more is passed over, and the search goes on.
  return FindStartCode(Data, Len, From, [](uint8_t header) { return (header & 0x1F) < 20; });
}

// What one AddH264Frame call has seen so far.
struct TH264StreamParser::TWalk {
  const uint8_t* Data;
  int Len;
  double Timestamp;
  int FrameKind;
  bool SPSSeen = false;
  bool InputTaken = false;  // the whole input is already in the assembly buffer
};

void TH264StreamParser::Reset() { fieldParity_ = kNoField; }

// Fills a local SPS and copies it into sps_ only after the whole parse succeeds, so a failed parse
// changes nothing.
bool TH264StreamParser::ParseSPS(const uint8_t* Data, size_t Len) {
  TH264ParsingCoreSps sps;
  try {
    // The H.26x reader takes the emulation-prevention bytes out of the fields it reads.
    TH26XBitstreamReader r(Data, Len);
    SkipNalStart(r);
    sps.ProfileIdc = uint8_t(r.GetBits(8));
    SkipSyntax(r, 8);  // constraint flags
    sps.LevelIdc = uint8_t(r.GetBits(8));
    ReadUE(r, 0, 31);  // seq_parameter_set_id
    if (HasChromaInfo(sps.ProfileIdc)) {
      sps.ChromaFormatIdc = uint8_t(ReadUE(r, 0, 3));
      if (sps.ChromaFormatIdc == 3) sps.SeparateColourPlane = uint8_t(r.GetBit());
      ReadUE(r, 0, 4);  // bit_depth_luma_minus8
      ReadUE(r, 0, 4);  // bit_depth_chroma_minus8
      SkipSyntax(r, 1);  // qpprime_y_zero_transform_bypass_flag
      if (r.GetBitBoolean()) {
        // 4:4:4 streams carry 12 lists and the others 8; the first 6 are 4x4 lists of 16 entries,
        // and the rest are 8x8 lists of 64.
        const int lists = sps.ChromaFormatIdc != 3 ? 8 : 12;
        for (int i = 0; i < lists; ++i) {
          if (r.GetBitBoolean()) SkipScalingList(r, i < 6 ? 16 : 64);
        }
      }
    }
    // The range keeps the value plus 4 within uint8_t.
    sps.Log2MaxFrameNum = uint8_t(ReadUE(r, 0, 255 - 4) + 4);
    sps.PocType = uint8_t(ReadUE(r, 0, 2));
    if (sps.PocType == 0) {
      sps.Log2MaxPocLsb = uint8_t(ReadUE(r, 0, 12) + 4);
    } else if (sps.PocType == 1) {
      sps.DeltaPicOrderAlwaysZero = uint8_t(r.GetBit());
      r.GetSE();  // offset_for_non_ref_pic
      r.GetSE();  // offset_for_top_to_bottom_field
      const uint64_t cycle = r.GetUE();
      // Bounds the loop count by the bits left, so a huge count fails at once instead of looping.
      Require(cycle <= r.BitsLeft());  // each offset takes at least one bit
      for (uint64_t i = 0; i < cycle; ++i) r.GetSE();
    }
    r.GetUE();  // max_num_ref_frames
    SkipSyntax(r, 1);  // gaps_in_frame_num_value_allowed_flag
    sps.WidthInMbs = uint32_t(ReadUE(r, 0, kMax32 - 1) + 1);
    sps.HeightInMapUnits = uint32_t(ReadUE(r, 0, kMax32 - 1) + 1);
    sps.FrameMbsOnly = uint8_t(r.GetBit());
    if (!sps.FrameMbsOnly) SkipSyntax(r, 1);  // mb_adaptive_frame_field_flag
    SkipSyntax(r, 1);  // direct_8x8_inference_flag
    if (r.GetBitBoolean()) {
      sps.CropLeft = uint32_t(ReadUE(r, 0, kMax32));
      sps.CropRight = uint32_t(ReadUE(r, 0, kMax32));
      sps.CropTop = uint32_t(ReadUE(r, 0, kMax32));
      sps.CropBottom = uint32_t(ReadUE(r, 0, kMax32));
    }
    if (r.GetBitBoolean()) ParseVui(r, sps);
  } catch (const Exception&) {
    return false;
  }
  sps.SetReady();
  sps_ = sps;
  return true;
}

// Reads the slice header only as far as the field flags. It needs the stored SPS: a
// Log2MaxFrameNum above 56 makes GetBits raise, and the result is 0.
int TH264StreamParser::GetPictureStructure(const uint8_t* Data, size_t Len) const {
  try {
    TH26XBitstreamReader r(Data, Len);
    SkipNalStart(r);
    r.GetUE();  // first_mb_in_slice
    r.GetUE();  // slice_type
    r.GetUE();  // pic_parameter_set_id
    // colour_plane_id
    if (sps_.SeparateColourPlane) SkipSyntax(r, 2);
    r.GetBits(sps_.Log2MaxFrameNum);
    if (sps_.FrameMbsOnly || !r.GetBitBoolean()) return 0;  // field_pic_flag
    return r.GetBitBoolean() ? 2 : 1;                       // bottom_field_flag
  } catch (const Exception&) {
    return 0;  // unreadable: taken as a whole frame
  }
}

void TH264StreamParser::AddH264Frame(const uint8_t* Data, int Len, TDateTime Timestamp, int FrameKind) {
  if (Data == nullptr || Len <= 0) return;
  // Timestamp.Value of 0 or below is replaced by Now().
  TWalk walk{Data, Len, Timestamp.Value > 0 ? Timestamp.Value : Now().Value, FrameKind};
  for (int start = FindH264StartCode(Data, Len, 0), next; start >= 0; start = next) {
    // Searching from start + 3 keeps the same start code from being found again.
    next = FindH264StartCode(Data, Len, start + 3);
    const int end = next < 0 ? Len : next;
    const uint8_t* nal = Data + start;
    const int nalLen = end - start;
    // The search stops at Len - 5, so the header byte after 00 00 01 is always inside the data.
    const uint8_t header = nal[3];
    // Skips NALs with nal_ref_idc 0 or the forbidden bit set.
    if (ReferenceNALsOnly && ((header & 0x60) == 0 || (header & 0x80) != 0)) continue;
    const int type = header & 0x1F;
    if (type == kNalSPS) {
      // An SPS starts the settings over; a PPS is appended only after an SPS of the same input, so
      // settingsNALs_ is always that SPS followed by its PPSs.
      settingsNALs_.assign(nal, nal + nalLen);
      spsNAL_ = settingsNALs_;
      walk.SPSSeen = true;
      // A few bytes of slack behind the NAL, as far as the data goes.
      ParseSPS(nal, size_t(nalLen + std::min(Len - end, 4)));
    } else if (type == kNalPPS && walk.SPSSeen) {
      settingsNALs_.insert(settingsNALs_.end(), nal, nal + nalLen);
      ppsNAL_.assign(nal, nal + nalLen);
    } else if (type == kNalSlice || type == kNalIdrSlice) {
      // The walk ends at the first delivery; any NALs after that slice in the input are not looked
      // at.
      if (AddSlice(walk, nal, nalLen, type)) return;
    }
  }
}

bool TH264StreamParser::AddSlice(TWalk& Walk, const uint8_t* Nal, int NalLen, int NalType) {
  const int structure = GetPictureStructure(Nal, size_t(NalLen));
  // The type is set at a frame slice or at a first field; a second field keeps the type of the
  // first.
  if (structure == 0 || fieldParity_ == kNoField) {
    currentFrameType_ = Walk.FrameKind >= 0 && Walk.FrameKind <= 2 ? uint16_t(300 + Walk.FrameKind) : 0;
  }
  // An IDR picture without its parameter sets gets the stored ones in front. Not once this
  // frame's bytes are taken: a later slice of the same field must not drop them.
  if (NalType == kNalIdrSlice && !Walk.SPSSeen && !Walk.InputTaken) {
    assemblyBuffer_.ClearBuffer(false);
    assemblyBuffer_.AppendBuffer(settingsNALs_);
  }
  // A frame goes out at once. If the buffer holds anything (the stored settings or a pending
  // field), this input is appended and all of it goes out together.
  if (structure == 0) {
    if (assemblyBuffer_.GetSize() > 0) {
      if (!Walk.InputTaken) assemblyBuffer_.AppendBuffer(Walk.Data, Walk.Len);
      Deliver(assemblyBuffer_.Data(), assemblyBuffer_.GetSize(), Walk.Timestamp);
    } else {
      Deliver(Walk.Data, Walk.Len, Walk.Timestamp);
    }
    fieldParity_ = kNoField;
    assemblyBuffer_.ClearBuffer(false);
    return true;
  }
  // The whole input is appended at most once per call, for a first field or for a field of the
  // other parity.
  if (fieldParity_ == kNoField || structure != fieldParity_) {
    if (!Walk.InputTaken) assemblyBuffer_.AppendBuffer(Walk.Data, Walk.Len);
    Walk.InputTaken = true;
  }
  // A first field is held until the field of the other parity arrives.
  if (fieldParity_ == kNoField) {
    fieldParity_ = uint8_t(structure);
    return false;
  }
  if (structure == fieldParity_) return false;  // another slice of the pending field
  // The other parity completes the picture: both fields' inputs go out as one buffer.
  Deliver(assemblyBuffer_.Data(), assemblyBuffer_.GetSize(), Walk.Timestamp);
  assemblyBuffer_.ClearBuffer(false);
  fieldParity_ = kNoField;
  return true;
}

void TH264StreamParser::Deliver(const uint8_t* Data, int Len, double Timestamp) {
  if (!OnFrame) return;
  TVideoFrame frame;
  frame.Data = Data;
  frame.Len = Len;
  frame.Timestamp = Timestamp;
  // Set by AddSlice for this picture, before Deliver is called.
  frame.FrameType = currentFrameType_;
  OnFrame(this, frame);
}

}  // namespace ostravix

/*
 * Parses the payloads of H.265 VPS, SPS and PPS NAL units into their structs through a bitstream
 * reader, with ReadUE, ReadSE and Require bounding each value as it is read. An SPS requires its
 * VPS to be marked Parsed in the list it is given, and a PPS requires its SPS the same way; the
 * PPS then takes the SPS's CTB grid to build its tile tables. Derived SPS sizes and the PPS tile
 * tables are computed only after every syntax element has been read. Any Exception raised while
 * parsing is caught by the three public entry points, which reset the output to its default and
 * return false, so Parsed is set only on success.
 */
#include "video/bitstream/h265_parameter_sets.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "video/bitstream/h26x_syntax.h"

namespace ostravix {
namespace {

using TReader = TH26XBitstreamReader;

// Kept as int64_t so they can serve as ReadUE upper bounds: kMax32 for fields stored as uint32_t,
// kMaxInt for values later cast to int32_t.
constexpr int64_t kMax32 = std::numeric_limits<uint32_t>::max();
constexpr int64_t kMaxInt = std::numeric_limits<int32_t>::max();
// The size rule: (Width + 128) * (Height + 128) below 2^28.
constexpr int64_t kMaxPictureArea = int64_t{1} << 28;

// Truncates to uint8_t, so it is only called with widths of at most 8 bits; Flag reads a single
// bit.
uint8_t Bits(TReader& r, int n) { return uint8_t(r.GetBits(n)); }
uint8_t Flag(TReader& r) { return uint8_t(r.GetBit()); }

// Table 7-6: the default 8x8 lists (coding order) for intra and inter matrices.
constexpr uint8_t kDefaultIntra[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 17, 16, 17, 16, 17, 18,
                                       17, 18, 18, 17, 18, 21, 19, 20, 21, 20, 19, 21, 24, 22, 22, 24,
                                       24, 22, 22, 24, 25, 25, 27, 30, 27, 25, 25, 29, 31, 35, 35, 31,
                                       29, 36, 41, 44, 41, 36, 47, 54, 54, 47, 65, 70, 65, 88, 88, 115};
constexpr uint8_t kDefaultInter[64] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 17, 17, 17, 17, 17, 18,
                                       18, 18, 18, 18, 18, 20, 20, 20, 20, 20, 20, 20, 24, 24, 24, 24,
                                       24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 28, 28, 28, 28, 28,
                                       28, 33, 33, 33, 33, 33, 41, 41, 41, 41, 54, 54, 54, 71, 71, 91};

// Reads the profile fields shared by the general and sub-layer profiles. level_idc is left to the
// caller, because for sub-layers the profile and the level each have their own presence flag.
void ParsePTLCommon(TReader& r, TH265PTLCommon& ptl) {
  ptl.ProfileSpace = Bits(r, 2);
  ptl.TierFlag = Flag(r);
  ptl.ProfileIDC = Bits(r, 5);
  for (uint8_t& flag : ptl.ProfileCompatibilityFlag) flag = Flag(r);
  ptl.ProgressiveSourceFlag = Flag(r);
  ptl.InterlacedSourceFlag = Flag(r);
  ptl.NonPackedConstraintFlag = Flag(r);
  ptl.FrameOnlyConstraintFlag = Flag(r);
  SkipSyntax(r, 44);  // constraint flags and reserved bits
}

void ParseProfileTierLevel(TReader& r, int maxSubLayersMinus1, TH265ProfileTierLevel& ptl) {
  ParsePTLCommon(r, ptl.General);
  ptl.General.LevelIDC = Bits(r, 8);
  for (int i = 0; i < maxSubLayersMinus1; ++i) {
    ptl.SubLayerProfilePresentFlag[i] = Flag(r);
    ptl.SubLayerLevelPresentFlag[i] = Flag(r);
  }
  // Pads the flag pairs out to eight: with 2 sub-layers beyond the first, 2 pairs are read and (8
  // - 2) * 2 = 12 reserved bits are skipped, 16 bits in all.
  if (maxSubLayersMinus1 > 0) SkipSyntax(r, uint64_t(8 - maxSubLayersMinus1) * 2);
  for (int i = 0; i < maxSubLayersMinus1; ++i) {
    // Sub-layer profile and level are read only where their flags were set; absent entries keep
    // their default values.
    if (ptl.SubLayerProfilePresentFlag[i]) ParsePTLCommon(r, ptl.SubLayer[i]);
    if (ptl.SubLayerLevelPresentFlag[i]) ptl.SubLayer[i].LevelIDC = Bits(r, 8);
  }
}

// Consumes the per-CPB entries without storing them: bit rate and CPB size ue(v) values, two more
// ue(v) values when sub-picture parameters are present, then cbr_flag.
void SkipSubLayerHrd(TReader& r, int cpbCount, bool subPicParams) {
  for (int i = 0; i < cpbCount; ++i) {
    r.GetUE();  // bit_rate_value_minus1
    r.GetUE();  // cpb_size_value_minus1
    if (subPicParams) {
      r.GetUE();
      r.GetUE();
    }
    SkipSyntax(r, 1);  // cbr_flag
  }
}

// Consumes an hrd_parameters structure and keeps nothing. When common info is absent, the NAL and
// VCL flags stay false, so only the per-sub-layer timing part is read.
void SkipHrd(TReader& r, bool commonInfPresent, int maxSubLayersMinus1) {
  bool nalParams = false;
  bool vclParams = false;
  bool subPicParams = false;
  if (commonInfPresent) {
    nalParams = r.GetBitBoolean();
    vclParams = r.GetBitBoolean();
    if (nalParams || vclParams) {
      subPicParams = r.GetBitBoolean();
      // Nineteen bits of sub-picture tick and delay fields.
      if (subPicParams) SkipSyntax(r, 8 + 5 + 1 + 5);
      SkipSyntax(r, 4 + 4);  // bit_rate_scale, cpb_size_scale
      if (subPicParams) SkipSyntax(r, 4);
      // Three 5-bit length fields, 15 bits in all.
      SkipSyntax(r, 5 + 5 + 5);
    }
  }
  // Inclusive bound: one pass per sub-layer, so 1 to maxSubLayersMinus1 + 1 passes.
  for (int i = 0; i <= maxSubLayersMinus1; ++i) {
    const bool fixedGeneral = r.GetBitBoolean();
    // Short-circuit: fixed_pic_rate_within_cvs_flag is read only when the general flag is 0, and
    // is otherwise taken as set.
    const bool fixedWithinCvs = fixedGeneral || r.GetBitBoolean();
    bool lowDelay = false;
    if (fixedWithinCvs) {
      r.GetUE();  // elemental_duration_in_tc_minus1
    } else {
      lowDelay = r.GetBitBoolean();
    }
    // The CPB count is read, within 1 to 32, unless low delay was signalled, in which case a
    // single CPB is assumed without reading.
    const int cpbCount = lowDelay ? 1 : int(ReadUE(r, 0, 31)) + 1;
    if (nalParams) SkipSubLayerHrd(r, cpbCount, subPicParams);
    if (vclParams) SkipSubLayerHrd(r, cpbCount, subPicParams);
  }
}

// Fills the flat 4x4 lists with 16 and the 8x8, 16x16 and 32x32 lists from the tables: matrices 0
// to 2 take the intra table and 3 to 5 the inter table. Both DC arrays are set to 16.
void SetDefaultScalingList(TH265ScalingList& sl) {
  for (int matrix = 0; matrix < 6; ++matrix) {
    std::fill_n(sl.Sl[0][matrix], 16, uint8_t{16});
    for (int size = 1; size < 4; ++size) std::memcpy(sl.Sl[size][matrix], matrix < 3 ? kDefaultIntra : kDefaultInter, 64);
    sl.SlDc[0][matrix] = 16;
    sl.SlDc[1][matrix] = 16;
  }
}

// For size 3 only matrices 0 and 3 are coded (step 3). Each matrix is either copied from a
// reference or coded as differences. Copies whose delta is 0 come from a local default set;
// otherwise they come from a matrix of the same size already filled earlier in this pass.
void ParseScalingListData(TReader& r, int chromaFormatIdc, TH265ScalingList& sl) {
  TH265ScalingList defaults;
  SetDefaultScalingList(defaults);
  for (int size = 0; size < 4; ++size) {
    const int step = size == 3 ? 3 : 1;
    for (int matrix = 0; matrix < 6; matrix += step) {
      if (!r.GetBitBoolean()) {  // scaling_list_pred_mode_flag
        // The delta is capped at matrix / step so the source index never goes below 0. For
        // example, size 0 matrix 2 allows delta 0 to 2, and size 3 matrix 3 allows 0 or 1 (source
        // matrix 0).
        const int delta = int(ReadUE(r, 0, matrix / step));
        const TH265ScalingList& from = delta != 0 ? sl : defaults;
        const int source = matrix - delta * step;
        std::memcpy(sl.Sl[size][matrix], from.Sl[size][source], 64);
        // DC values exist only for 16x16 (SlDc[0]) and 32x32 (SlDc[1]), hence the size - 2 index.
        if (size > 1) sl.SlDc[size - 2][matrix] = from.SlDc[size - 2][source];
        continue;
      }
      int next = 8;
      // 16 coefficients for 4x4 (1 << 4) and 64 for every larger size, since 1 << 6 and above are
      // capped at 64.
      const int coefficients = std::min(64, 1 << (4 + (size << 1)));
      if (size > 1) {
        // The DC value lies in 1 to 255 and also seeds the coefficient chain in place of 8.
        next = int(ReadSE(r, -7, 247)) + 8;
        sl.SlDc[size - 2][matrix] = uint8_t(next);
      }
      for (int i = 0; i < coefficients; ++i) {
        // Adding 256 keeps the sum positive before the modulo. For example, next 8 with delta -20
        // gives (8 - 20 + 256) % 256 = 244.
        next = (next + int(ReadSE(r, -128, 127)) + 256) % 256;
        sl.Sl[size][matrix][i] = uint8_t(next);
      }
    }
  }
  // In 4:4:4 the 32x32 chroma matrices are not coded, so each one, with its DC value, is copied
  // from the 16x16 matrix of the same index.
  if (chromaFormatIdc == 3) {  // 32x32 chroma matrices follow the 16x16 ones
    for (int matrix : {1, 2, 4, 5}) {
      std::memcpy(sl.Sl[3][matrix], sl.Sl[2][matrix], 64);
      sl.SlDc[1][matrix] = sl.SlDc[0][matrix];
    }
  }
}

// Inter prediction from the set before it (clause 7.4.8); delta_idx is 1 in an SPS.
void PredictShortTermRPS(TReader& r, const TH265ShortTermRPS& ref, TH265ShortTermRPS& rps) {
  // delta_rps is a sign bit plus a magnitude in 1 to 32768.
  const bool negativeSign = r.GetBitBoolean();
  const int32_t magnitude = int32_t(ReadUE(r, 0, 32767)) + 1;
  const int32_t deltaRps = negativeSign ? -magnitude : magnitude;
  uint8_t used[kH265MaxDeltaPocs + 1];
  uint8_t useDelta[kH265MaxDeltaPocs + 1];
  // One pair of flags per entry of the reference set, plus one for the reference picture itself at
  // index NumDeltaPocs; use_delta_flag is taken as 1 when used_by_curr_pic_flag is set.
  for (int j = 0; j <= ref.NumDeltaPocs; ++j) {
    used[j] = Flag(r);
    useDelta[j] = used[j] ? 1 : Flag(r);
  }
  int32_t s0[kH265MaxDeltaPocs + 1], s1[kH265MaxDeltaPocs + 1];
  uint8_t u0[kH265MaxDeltaPocs + 1], u1[kH265MaxDeltaPocs + 1];
  int n0 = 0, n1 = 0;
  const int refNegative = ref.NumNegativePics;
  const int refPositive = ref.NumDeltaPocs - refNegative;
  const int own = ref.NumDeltaPocs;  // the entry for the reference picture itself
  // S0 is built closest-first: the reference's positive deltas in reverse, then the reference
  // picture, then its negatives. For example, with ref {-1, +2} and deltaRps -3, this gives {-1,
  // -3, -4}.
  for (int j = refPositive - 1; j >= 0; --j) {
    const int32_t d = ref.DeltaPoc[refNegative + j] + deltaRps;
    if (d < 0 && useDelta[refNegative + j]) s0[n0] = d, u0[n0++] = used[refNegative + j];
  }
  if (deltaRps < 0 && useDelta[own]) s0[n0] = deltaRps, u0[n0++] = used[own];
  for (int j = 0; j < refNegative; ++j) {
    const int32_t d = ref.DeltaPoc[j] + deltaRps;
    if (d < 0 && useDelta[j]) s0[n0] = d, u0[n0++] = used[j];
  }
  // S1 mirrors S0: the reference's negative deltas in reverse, then the reference picture, then
  // its positives, keeping only results above 0.
  for (int j = refNegative - 1; j >= 0; --j) {
    const int32_t d = ref.DeltaPoc[j] + deltaRps;
    if (d > 0 && useDelta[j]) s1[n1] = d, u1[n1++] = used[j];
  }
  if (deltaRps > 0 && useDelta[own]) s1[n1] = deltaRps, u1[n1++] = used[own];
  for (int j = 0; j < refPositive; ++j) {
    const int32_t d = ref.DeltaPoc[refNegative + j] + deltaRps;
    if (d > 0 && useDelta[refNegative + j]) s1[n1] = d, u1[n1++] = used[refNegative + j];
  }
  // The combined count must fit rps.DeltaPoc. The scratch arrays are one entry larger, so they can
  // hold it before this check.
  Require(n0 + n1 <= kH265MaxDeltaPocs);
  rps.NumNegativePics = n0;
  rps.NumDeltaPocs = n0 + n1;
  std::copy_n(s0, n0, rps.DeltaPoc);
  std::copy_n(u0, n0, rps.Used);
  std::copy_n(s1, n1, rps.DeltaPoc + n0);
  std::copy_n(u1, n1, rps.Used + n0);
}

// Set 0 cannot be predicted, so its prediction flag is not read. Later sets may predict from the
// set just before, so sets must be parsed in index order.
void ParseShortTermRPS(TReader& r, int index, TH265ShortTermRPS* sets) {
  TH265ShortTermRPS& rps = sets[index];
  if (index != 0 && r.GetBitBoolean()) {  // inter_ref_pic_set_prediction_flag
    PredictShortTermRPS(r, sets[index - 1], rps);
    return;
  }
  // The positive count is bounded by what the negatives leave, keeping the total within
  // kH265MaxDeltaPocs.
  const int negative = int(ReadUE(r, 0, kH265MaxDeltaPocs));
  const int positive = int(ReadUE(r, 0, kH265MaxDeltaPocs - negative));
  rps.NumNegativePics = negative;
  rps.NumDeltaPocs = negative + positive;
  int32_t poc = 0;
  // Negative deltas accumulate downward: coded values 0 and 1 give -1 and -3.
  for (int i = 0; i < negative; ++i) {
    poc -= int32_t(ReadUE(r, 0, 32767)) + 1;
    rps.DeltaPoc[i] = poc;
    rps.Used[i] = Flag(r);
  }
  poc = 0;
  // Positive deltas accumulate upward from 0 in the same way.
  for (int i = negative; i < rps.NumDeltaPocs; ++i) {
    poc += int32_t(ReadUE(r, 0, 32767)) + 1;
    rps.DeltaPoc[i] = poc;
    rps.Used[i] = Flag(r);
  }
}

// Table 6-1: SubWidthC and SubHeightC (monochrome and separate planes: 1).
int SubWidth(int chromaFormatIdc) { return chromaFormatIdc == 1 || chromaFormatIdc == 2 ? 2 : 1; }
// 4:2:0 gives 2 and 2, 4:2:2 gives 2 and 1, and 4:4:4 gives 1 and 1.
int SubHeight(int chromaFormatIdc) { return chromaFormatIdc == 1 ? 2 : 1; }

// Window offsets in chroma units, scaled to luma samples.
void ParseWindow(TReader& r, int chromaFormatIdc, TH265Window& w) {
  const int horizontal = SubWidth(chromaFormatIdc);
  const int vertical = SubHeight(chromaFormatIdc);
  // Dividing the bound by the factor keeps the product within int32_t. For example, in 4:2:0 a
  // coded left offset of 4 becomes 8 luma samples.
  w.LeftOffset = int32_t(ReadUE(r, 0, kMaxInt / horizontal)) * horizontal;
  w.RightOffset = int32_t(ReadUE(r, 0, kMaxInt / horizontal)) * horizontal;
  w.TopOffset = int32_t(ReadUE(r, 0, kMaxInt / vertical)) * vertical;
  w.BottomOffset = int32_t(ReadUE(r, 0, kMaxInt / vertical)) * vertical;
}

void ParseVUI(TReader& r, const TH265SPS& sps, TH265VUI& vui) {
  if (r.GetBitBoolean()) {  // aspect_ratio_info_present_flag
    const uint8_t idc = Bits(r, 8);
    // An extended SAR gives explicit 16-bit numerator and denominator. An index past the table
    // leaves Sar unchanged.
    if (idc == kExtendedSar) {
      vui.Sar.Num = int32_t(r.GetBits(16));
      vui.Sar.Den = int32_t(r.GetBits(16));
    } else if (idc < kSampleAspectRatioCount) {
      vui.Sar.Num = kSampleAspectRatios[idc][0];
      vui.Sar.Den = kSampleAspectRatios[idc][1];
    }
  }
  vui.OverscanInfoPresentFlag = Flag(r);
  if (vui.OverscanInfoPresentFlag) vui.OverscanAppropriateFlag = Flag(r);
  vui.VideoSignalTypePresentFlag = Flag(r);
  if (vui.VideoSignalTypePresentFlag) {
    vui.VideoFormat = Bits(r, 3);
    vui.VideoFullRangeFlag = Flag(r);
    vui.ColourDescriptionPresentFlag = Flag(r);
    if (vui.ColourDescriptionPresentFlag) {
      vui.ColourPrimaries = Bits(r, 8);
      vui.TransferCharacteristic = Bits(r, 8);
      vui.MatrixCoeffs = Bits(r, 8);
    }
  }
  vui.ChromaLocInfoPresentFlag = Flag(r);
  if (vui.ChromaLocInfoPresentFlag) {
    vui.ChromaSampleLocTypeTopField = uint32_t(ReadUE(r, 0, kMax32));
    vui.ChromaSampleLocTypeBottomField = uint32_t(ReadUE(r, 0, kMax32));
  }
  vui.NeutraChromaIndicationFlag = Flag(r);
  vui.FieldSeqFlag = Flag(r);
  vui.FrameFieldInfoPresentFlag = Flag(r);
  vui.DefaultDisplayWindowFlag = Flag(r);
  // Scaled with the SPS chroma format, which ParseSPSBody sets before it calls this function.
  if (vui.DefaultDisplayWindowFlag) ParseWindow(r, sps.ChromaFormatIdc, vui.DefDispWin);
  vui.VUITimingInfoPresentFlag = Flag(r);
  if (vui.VUITimingInfoPresentFlag) {
    vui.VUINumUnitsInTick = uint32_t(r.GetBits(32));
    vui.VUITimeScale = uint32_t(r.GetBits(32));
    vui.VUIPocProportionalToTimingFlag = Flag(r);
    // Stored as coded, still minus 1; the VPS counterpart stores the value plus 1.
    if (vui.VUIPocProportionalToTimingFlag) vui.VUINumTicksPocDiffOneMinus1 = ReadUE(r, 0, kMax32 - 1);
    vui.VUIHrdParametersPresentFlag = Flag(r);
    // VUI HRD parameters always carry common info, and their sub-layer count is taken from the
    // SPS.
    if (vui.VUIHrdParametersPresentFlag) SkipHrd(r, true, sps.MaxSubLayers - 1);
  }
  vui.BitstreamRestrictionFlag = Flag(r);
  if (vui.BitstreamRestrictionFlag) {
    vui.TilesFixedStructureFlag = Flag(r);
    vui.MotionVectorsOverPicBoundariesFlag = Flag(r);
    vui.RestrictedRefPicListsFlag = Flag(r);
    vui.MinSpatialSegmentationIdc = uint32_t(ReadUE(r, 0, kMax32));
    vui.MaxBytesPerPicDenom = uint32_t(ReadUE(r, 0, kMax32));
    vui.MaxBitsPerMinCuDenom = uint32_t(ReadUE(r, 0, kMax32));
    vui.Log2MaxMvLengthHorizontal = uint32_t(ReadUE(r, 0, kMax32));
    vui.Log2MaxMvLengthVertical = uint32_t(ReadUE(r, 0, kMax32));
  }
}

// Row by bit depth (8, 9, 10, 12) and column by chroma format. Any other depth, such as 11, gives
// AV_PIX_FMT_NONE, which ParseSPSBody rejects. chromaFormatIdc is within 0 to 3 because of
// ReadUE(r, 0, 3). Monochrome above 8 bits maps to GRAY16.
TH265PixelFormat PixelFormatOf(int bitDepth, int chromaFormatIdc) {
  static constexpr TH265PixelFormat kFormats[4][4] = {
      {AV_PIX_FMT_GRAY8, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P},
      {AV_PIX_FMT_GRAY16, AV_PIX_FMT_YUV420P9, AV_PIX_FMT_YUV422P9, AV_PIX_FMT_YUV444P9},
      {AV_PIX_FMT_GRAY16, AV_PIX_FMT_YUV420P10, AV_PIX_FMT_YUV422P10, AV_PIX_FMT_YUV444P10},
      {AV_PIX_FMT_GRAY16, AV_PIX_FMT_YUV420P12, AV_PIX_FMT_YUV422P12, AV_PIX_FMT_YUV444P12}};
  int row;
  switch (bitDepth) {
    case 8: row = 0; break;
    case 9: row = 1; break;
    case 10: row = 2; break;
    case 12: row = 3; break;
    default: return AV_PIX_FMT_NONE;
  }
  return kFormats[row][chromaFormatIdc];
}

// When the every-layer flag is clear, only the last sub-layer is coded, and its values are copied
// to every lower layer.
void ParseSubLayerOrdering(TReader& r, TH265SPS& sps) {
  const int last = sps.MaxSubLayers - 1;
  const bool everyLayer = r.GetBitBoolean();
  for (int i = everyLayer ? 0 : last; i <= last; ++i) {
    TH265TemporalLayer& layer = sps.TemporalLayers[i];
    layer.MaxDecPicBuffering = int32_t(ReadUE(r, 0, kH265MaxDpbSize - 1)) + 1;
    layer.NumReorderPics = int32_t(ReadUE(r, 0, kH265MaxDpbSize - 1));
    layer.MaxLatencyIncrease = ReadUE(r, 0, kMax32) - 1;
    // Raises the buffering to at least NumReorderPics + 1. For example, a coded buffering of 2
    // with 4 reorder pictures becomes 5.
    layer.MaxDecPicBuffering = std::max(layer.MaxDecPicBuffering, layer.NumReorderPics + 1);
  }
  if (!everyLayer) std::fill_n(sps.TemporalLayers, last, sps.TemporalLayers[last]);
}

void ParseBlockSizes(TReader& r, TH265SPS& sps) {
  // Log2MinCbSize lies in 3 to 30. The Require below limits the CTB to 16 to 64 samples and makes
  // the minimum transform block smaller than the minimum coding block.
  sps.Log2MinCbSize = uint8_t(ReadUE(r, 0, 27) + 3);
  sps.Log2DiffMaxMinCodingBlockSize = uint8_t(ReadUE(r, 0, 27));
  const int ctb = sps.Log2MinCbSize + sps.Log2DiffMaxMinCodingBlockSize;
  Require(ctb >= 4 && ctb <= 6);
  sps.Log2CtbSize = uint8_t(ctb);
  sps.Log2MinTbSize = uint8_t(ReadUE(r, 0, 28) + 2);
  Require(sps.Log2MinTbSize < sps.Log2MinCbSize);
  sps.Log2MaxTrafoSize = sps.Log2MinTbSize + int32_t(ReadUE(r, 0, 30));
  sps.MaxTransformHierarchyDepthInter = int32_t(ReadUE(r, 0, kMaxInt));
  sps.MaxTransformHierarchyDepthIntra = int32_t(ReadUE(r, 0, kMaxInt));
}

void ParsePCM(TReader& r, TH265SPS& sps) {
  // PCM bit depths lie in 1 to 16. The luma depth may not exceed the SPS bit depth, which this
  // relies on having been read already.
  sps.PCM.BitDepth = uint8_t(Bits(r, 4) + 1);
  sps.PCM.BitDepthChroma = uint8_t(Bits(r, 4) + 1);
  sps.PCM.Log2MinPcmCbSize = uint8_t(ReadUE(r, 0, 252) + 3);
  // The range keeps the maximum PCM size within 255, so it fits uint8_t.
  sps.PCM.Log2MaxPcmCbSize = uint8_t(sps.PCM.Log2MinPcmCbSize + ReadUE(r, 0, 255 - sps.PCM.Log2MinPcmCbSize));
  sps.PCM.LoopFilterDisableFlag = Flag(r);
  Require(sps.PCM.BitDepth <= sps.BitDepth);
}

void ParseSPSExtensions(TReader& r, TH265SPS& sps) {
  // One range-extension flag and seven other flag bits follow. Only the range extension's fields
  // are read.
  if (!r.GetBitBoolean()) return;  // sps_extension_present_flag
  sps.SpsRangeExtensionFlag = Flag(r);
  SkipSyntax(r, 7);  // the other extensions, not read
  if (!sps.SpsRangeExtensionFlag) return;
  sps.TransformSkipRotationEnabledFlag = Flag(r);
  sps.TransformSkipContextEnabledFlag = Flag(r);
  sps.ImplicitRdpcmEnabledFlag = Flag(r);
  sps.ExplicitRdpcmEnabledFlag = Flag(r);
  sps.ExtendedPrecisionProcessingFlag = Flag(r);
  sps.IntraSmoothingDisabledFlag = Flag(r);
  sps.HighPrecisionOffsetsEnabledFlag = Flag(r);
  sps.PersistentRiceAdaptationEnabledFlag = Flag(r);
  sps.CabacBypassAlignmentEnabledFlag = Flag(r);
}

// The output size comes from the conformance window. If the offsets leave nothing, the window is
// dropped and the coded size is used. For example, 1920x1088 with a bottom offset of 8 gives
// 1920x1080.
void DeriveSPSSizes(TH265SPS& sps) {
  const int64_t outputWidth = int64_t{sps.Width} - sps.OutputWindow.LeftOffset - sps.OutputWindow.RightOffset;
  const int64_t outputHeight = int64_t{sps.Height} - sps.OutputWindow.TopOffset - sps.OutputWindow.BottomOffset;
  if (outputWidth > 0 && outputHeight > 0) {
    sps.OutputWidth = int32_t(outputWidth);
    sps.OutputHeight = int32_t(outputHeight);
  } else {  // a window that does not fit is ignored
    sps.OutputWindow = TH265Window();
    sps.OutputWidth = sps.Width;
    sps.OutputHeight = sps.Height;
  }
  const int ctbSize = 1 << sps.Log2CtbSize;
  // CTB counts round up. For example, 1920x1088 with 64-sample CTBs gives 30 x 17, so CtbSize
  // holds 510 CTBs. The min-block counts below are plain floor shifts.
  sps.CtbWidth = (sps.Width + ctbSize - 1) >> sps.Log2CtbSize;
  sps.CtbHeight = (sps.Height + ctbSize - 1) >> sps.Log2CtbSize;
  sps.CtbSize = sps.CtbWidth * sps.CtbHeight;
  sps.Log2MinPuSize = uint8_t(sps.Log2MinCbSize - 1);
  sps.MinCbWidth = sps.Width >> sps.Log2MinCbSize;
  sps.MinCbHeight = sps.Height >> sps.Log2MinCbSize;
  sps.MinTbWidth = sps.Width >> sps.Log2MinTbSize;
  sps.MinTbHeight = sps.Height >> sps.Log2MinTbSize;
  sps.MinPuWidth = sps.Width >> sps.Log2MinPuSize;
  sps.MinPuHeight = sps.Height >> sps.Log2MinPuSize;
  sps.TbMask = (1 << (sps.Log2CtbSize - sps.Log2MinTbSize)) - 1;
  // For example, 10-bit video gives 12.
  sps.QpBdOffset = 6 * (sps.BitDepth - 8);
}

void ParseSPSBody(TReader& r, const TH265VPS* vpsList, TH265SPS& sps) {
  sps.VPSId = Bits(r, 4);
  // The VPS id is 4 bits, so it indexes 16 entries of VPSList, and that VPS must already have been
  // parsed.
  Require(vpsList[sps.VPSId].Parsed);
  sps.MaxSubLayers = uint8_t(Bits(r, 3) + 1);
  Require(sps.MaxSubLayers <= kH265MaxSubLayers);
  SkipSyntax(r, 1);  // sps_temporal_id_nesting_flag
  ParseProfileTierLevel(r, sps.MaxSubLayers - 1, sps.ProfileTierLevel);
  sps.SPSId = uint8_t(ReadUE(r, 0, kH265MaxSPS - 1));
  const auto chromaFormat = uint8_t(ReadUE(r, 0, 3));
  if (chromaFormat == 3) sps.SeparateColourPlaneFlag = Flag(r);
  // Separate colour planes are coded like monochrome, so the chroma format becomes 0.
  sps.ChromaFormatIdc = sps.SeparateColourPlaneFlag ? 0 : chromaFormat;
  const uint64_t width = r.GetUE();
  const uint64_t height = r.GetUE();
  // Each dimension is bounded first so the product fits int64_t. For example, 1920x1080 gives 2048
  // * 1208 = 2473984, well below 2^28.
  Require(width > 0 && height > 0 && width < kMaxPictureArea && height < kMaxPictureArea &&
          int64_t(width + 128) * int64_t(height + 128) < kMaxPictureArea);
  sps.Width = int32_t(width);
  sps.Height = int32_t(height);
  if (r.GetBitBoolean()) ParseWindow(r, sps.ChromaFormatIdc, sps.PicConfWin);
  // Starts as the conformance window; DeriveSPSSizes may reset it.
  sps.OutputWindow = sps.PicConfWin;
  // Luma bit depth is 8 to 12. For non-monochrome formats, the chroma depth must equal it
  // (compared minus 8).
  sps.BitDepth = uint8_t(ReadUE(r, 0, 4) + 8);
  const uint64_t chromaDepth = r.GetUE();
  Require(sps.ChromaFormatIdc == 0 || chromaDepth == uint64_t(sps.BitDepth - 8));
  sps.PixelFormat = PixelFormatOf(sps.BitDepth, sps.ChromaFormatIdc);
  Require(sps.PixelFormat != AV_PIX_FMT_NONE);
  // Each shift is 1 where chroma is subsampled in that direction.
  sps.HShift = uint8_t(SubWidth(sps.ChromaFormatIdc) == 2);
  sps.VShift = uint8_t(SubHeight(sps.ChromaFormatIdc) == 2);
  // 4 to 16 bits; LtRefPicPocLsbSps reads this many bits, which fits its uint16_t.
  sps.Log2MaxPocLsb = uint8_t(ReadUE(r, 0, 12) + 4);
  ParseSubLayerOrdering(r, sps);
  ParseBlockSizes(r, sps);
  sps.ScalingListEnableFlag = Flag(r);
  if (sps.ScalingListEnableFlag) {
    // Defaults are set first so that an enabled list with no coded data uses the default matrices.
    SetDefaultScalingList(sps.ScalingList);
    if (r.GetBitBoolean()) ParseScalingListData(r, sps.ChromaFormatIdc, sps.ScalingList);
  }
  sps.AmpEnabledFlag = Flag(r);
  sps.SaoEnabled = Flag(r);
  sps.PCMEnabledFlag = Flag(r);
  if (sps.PCMEnabledFlag) ParsePCM(r, sps);
  // Sets are parsed in order, because each may be predicted from the one before.
  sps.NbStRps = int32_t(ReadUE(r, 0, kH265MaxShortTermRPS));
  for (int i = 0; i < sps.NbStRps; ++i) ParseShortTermRPS(r, i, sps.StRps);
  sps.LongTermRefPicsPresentFlag = Flag(r);
  if (sps.LongTermRefPicsPresentFlag) {
    sps.NumLongTermRefPicsSps = int32_t(ReadUE(r, 0, kH265MaxLongTermRefPics));
    for (int i = 0; i < sps.NumLongTermRefPicsSps; ++i) {
      sps.LtRefPicPocLsbSps[i] = uint16_t(r.GetBits(sps.Log2MaxPocLsb));
      sps.UsedByCurrPicLtSpsFlag[i] = Flag(r);
    }
  }
  sps.SpsTemporalMvpEnabledFlag = Flag(r);
  sps.SpsStrongIntraSmoothingEnableFlag = Flag(r);
  sps.VUIPresent = Flag(r);
  if (sps.VUIPresent) ParseVUI(r, sps, sps.VUI);
  ParseSPSExtensions(r, sps);
  // Runs last, because it needs the window, block sizes and bit depth read above.
  DeriveSPSSizes(sps);
}

// The tile tables' entry count for a layout, before anything is allocated.
uint64_t TileTableEntriesFor(uint64_t columns, uint64_t rows, const TH265SPS& sps) {
  // Counts the entries the tile tables will hold: ColumnWidth plus ColBd (2c + 1), the same for
  // rows, ColIdxX, the three per-CTB tables and TilePosRs. This matches TH265PPS::TileTableEntries
  // once they are filled. One tile on a 30x17 CTB grid gives 1567.
  return 2 * columns + 1 + 2 * rows + 1 + uint64_t(sps.CtbWidth) + 3 * uint64_t(sps.CtbSize) + columns * rows;
}

// Explicit sizes of all but the last tile column (or row); the last takes what is left.
void ParseTileSizes(TReader& r, int count, int32_t total, std::vector<int32_t>& sizes) {
  // Every size is at least 1, and the running sum must stay below the total so the last tile gets
  // at least 1. For example, total 30 with coded sizes 10 and 8 gives 10, 8 and 12.
  sizes.resize(size_t(count));
  int64_t used = 0;
  for (int i = 0; i < count - 1; ++i) {
    sizes[i] = int32_t(ReadUE(r, 0, total - 1)) + 1;
    used += sizes[i];
    Require(used < total);
  }
  sizes[count - 1] = int32_t(total - used);
}

void UniformTileSizes(int count, int32_t total, std::vector<int32_t>& sizes) {
  sizes.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    // Integer division spreads the remainder across tiles: 30 CTB columns in 4 tiles gives 7, 8,
    // 7, 8.
    sizes[i] = int32_t((int64_t{i + 1} * total) / count - (int64_t{i} * total) / count);
  }
}

void Boundaries(const std::vector<int32_t>& sizes, std::vector<int32_t>& bounds) {
  bounds.assign(sizes.size() + 1, 0);
  // Prefix sums: sizes 7, 8, 7, 8 give bounds 0, 7, 15, 22, 30.
  for (size_t i = 0; i < sizes.size(); ++i) bounds[i + 1] = bounds[i] + sizes[i];
}

// Clause 6.5.1, with the tile of each CTB column and row looked up rather than searched.
void DeriveTileTables(const TH265SPS& sps, TH265PPS& pps) {
  if (pps.UniformSpacingFlag) {
    UniformTileSizes(pps.NumTileColumns, sps.CtbWidth, pps.ColumnWidth);
    UniformTileSizes(pps.NumTileRows, sps.CtbHeight, pps.RowHeight);
  }
  Boundaries(pps.ColumnWidth, pps.ColBd);
  Boundaries(pps.RowHeight, pps.RowBd);
  // Maps each CTB column to its tile column, so the loop below needs no search; rowIdxY does the
  // same for rows.
  pps.ColIdxX.assign(size_t(sps.CtbWidth), 0);
  for (int i = 0; i < pps.NumTileColumns; ++i) {
    std::fill(pps.ColIdxX.begin() + pps.ColBd[i], pps.ColIdxX.begin() + pps.ColBd[i + 1], i);
  }
  std::vector<int32_t> rowIdxY(size_t(sps.CtbHeight), 0);
  for (int j = 0; j < pps.NumTileRows; ++j) {
    std::fill(rowIdxY.begin() + pps.RowBd[j], rowIdxY.begin() + pps.RowBd[j + 1], j);
  }
  const int32_t width = sps.CtbWidth;
  pps.CtbAddrRsToTs.assign(size_t(sps.CtbSize), 0);
  pps.CtbAddrTsToRs.assign(size_t(sps.CtbSize), 0);
  pps.TileId.assign(size_t(sps.CtbSize), 0);
  for (int32_t rs = 0; rs < sps.CtbSize; ++rs) {
    const int32_t x = rs % width;
    const int32_t y = rs / width;
    const int32_t tileX = pps.ColIdxX[x];
    const int32_t tileY = rowIdxY[y];
    // Counts the CTBs in all tile rows above, then those in tiles to the left within this row,
    // then the offset inside the tile. For example, on a 30-wide grid with two 15-wide tiles in
    // one 17-high row, CTB (16, 1) gives 0 + 17 * 15 + 15 + 1 = 271.
    const int32_t ts = pps.RowBd[tileY] * width + pps.RowHeight[tileY] * pps.ColBd[tileX] +
                       (y - pps.RowBd[tileY]) * pps.ColumnWidth[tileX] + x - pps.ColBd[tileX];
    pps.CtbAddrRsToTs[rs] = ts;
    pps.CtbAddrTsToRs[ts] = rs;
    // TileId is indexed by tile-scan address, not raster address.
    pps.TileId[ts] = tileY * pps.NumTileColumns + tileX;
  }
  // The raster address of each tile's top-left CTB, in tile raster order.
  pps.TilePosRs.assign(size_t(pps.NumTileColumns) * size_t(pps.NumTileRows), 0);
  for (int j = 0; j < pps.NumTileRows; ++j) {
    for (int i = 0; i < pps.NumTileColumns; ++i) {
      pps.TilePosRs[size_t(j) * pps.NumTileColumns + i] = pps.RowBd[j] * width + pps.ColBd[i];
    }
  }
}

void ParseTiles(TReader& r, const TH265SPS& sps, size_t maxEntries, TH265PPS& pps) {
  if (pps.TilesEnabledFlag) {
    // At most one tile per CTB column and row: the tables are indexed by CTB.
    pps.NumTileColumns = int32_t(ReadUE(r, 0, sps.CtbWidth - 1)) + 1;
    pps.NumTileRows = int32_t(ReadUE(r, 0, sps.CtbHeight - 1)) + 1;
  }
  // The table size is checked against the caller's limit before anything is allocated; the check
  // runs even when tiles are disabled.
  Require(TileTableEntriesFor(uint64_t(pps.NumTileColumns), uint64_t(pps.NumTileRows), sps) <= maxEntries);
  if (pps.TilesEnabledFlag) {
    pps.UniformSpacingFlag = Flag(r);
    if (!pps.UniformSpacingFlag) {
      ParseTileSizes(r, pps.NumTileColumns, sps.CtbWidth, pps.ColumnWidth);
      ParseTileSizes(r, pps.NumTileRows, sps.CtbHeight, pps.RowHeight);
    }
    pps.LoopFilterAcrossTilesEnabledFlag = Flag(r);
  }
}

void ParsePPSRangeExtension(TReader& r, TH265PPS& pps) {
  // Read only when transform skip is enabled, giving 2 to 32. The chroma QP offset list holds 1 to
  // 6 entries, each in -12 to 12.
  if (pps.TransformSkipEnabledFlag) pps.Log2MaxTransformSkipBlockSize = int32_t(ReadUE(r, 0, 30)) + 2;
  pps.CrossComponentPredictionEnabledFlag = Flag(r);
  pps.ChromaQpOffsetListEnabledFlag = Flag(r);
  if (pps.ChromaQpOffsetListEnabledFlag) {
    pps.DiffCuChromaQpOffsetDepth = int32_t(ReadUE(r, 0, kMaxInt));
    pps.ChromaQpOffsetListLen = int32_t(ReadUE(r, 0, 5)) + 1;
    for (int i = 0; i < pps.ChromaQpOffsetListLen; ++i) {
      pps.CbQpOffsetList[i] = int8_t(ReadSE(r, -12, 12));
      pps.CrQpOffsetList[i] = int8_t(ReadSE(r, -12, 12));
    }
  }
  pps.Log2SaoOffsetScaleLuma = int32_t(ReadUE(r, 0, kMaxInt));
  pps.Log2SaoOffsetScaleChroma = int32_t(ReadUE(r, 0, kMaxInt));
}

void ParsePPSBody(TReader& r, const TH265SPS* spsList, size_t maxEntries, TH265PPS& pps) {
  pps.PPSId = uint8_t(ReadUE(r, 0, kH265MaxPPS - 1));
  pps.SPSId = uint8_t(ReadUE(r, 0, kH265MaxSPS - 1));
  const TH265SPS& sps = spsList[pps.SPSId];
  // The SPS id indexes SPSList directly, within kH265MaxSPS, and that SPS must already be parsed,
  // because its fields bound later values and size the tile tables.
  Require(sps.Parsed);
  pps.DependentSliceSegmentsEnabledFlag = Flag(r);
  pps.OutputFlagPresentFlag = Flag(r);
  pps.NumExtraSliceHeaderBits = Bits(r, 3);
  pps.SignDataHidingFlag = Flag(r);
  pps.CabacInitPresentFlag = Flag(r);
  pps.NumRefIdxL0DefaultActive = int32_t(ReadUE(r, 0, kMaxInt - 1)) + 1;
  pps.NumRefIdxL1DefaultActive = int32_t(ReadUE(r, 0, kMaxInt - 1)) + 1;
  pps.PicInitQpMinus26 = int32_t(ReadSE(r, -kMaxInt, kMaxInt));
  pps.ConstrainedIntraPredFlag = Flag(r);
  pps.TransformSkipEnabledFlag = Flag(r);
  pps.CuQpDeltaEnabledFlag = Flag(r);
  // The QP delta depth may not exceed the SPS's spread of coding block sizes.
  if (pps.CuQpDeltaEnabledFlag) pps.DiffCuQpDeltaDepth = int32_t(ReadUE(r, 0, sps.Log2DiffMaxMinCodingBlockSize));
  pps.CbQpOffset = int32_t(ReadSE(r, -12, 12));
  pps.CrQpOffset = int32_t(ReadSE(r, -12, 12));
  pps.PicSliceLevelChromaQpOffsetsPresentFlag = Flag(r);
  pps.WeightedPredFlag = Flag(r);
  pps.WeightedBipredFlag = Flag(r);
  pps.TransquantBypassEnableFlag = Flag(r);
  pps.TilesEnabledFlag = Flag(r);
  pps.EntropyCodingSyncEnabledFlag = Flag(r);
  ParseTiles(r, sps, maxEntries, pps);
  pps.SeqLoopFilterAcrossSlicesEnabledFlag = Flag(r);
  pps.DeblockingFilterControlPresentFlag = Flag(r);
  if (pps.DeblockingFilterControlPresentFlag) {
    pps.DeblockingFilterOverrideEnabledFlag = Flag(r);
    pps.DisableDbf = Flag(r);
    if (!pps.DisableDbf) {
      // Stored doubled: a coded -3 becomes -6.
      pps.BetaOffset = int32_t(ReadSE(r, -6, 6)) * 2;
      pps.TcOffset = int32_t(ReadSE(r, -6, 6)) * 2;
    }
  }
  pps.ScalingListDataPresentFlag = Flag(r);
  if (pps.ScalingListDataPresentFlag) {
    // Unlike the SPS, coded list data always follows this flag, so the defaults are only the base
    // for prediction.
    SetDefaultScalingList(pps.ScalingList);
    ParseScalingListData(r, sps.ChromaFormatIdc, pps.ScalingList);
  }
  pps.ListsModificationPresentFlag = Flag(r);
  // The merge level lies in 2 to Log2CtbSize.
  pps.Log2ParallelMergeLevel = int32_t(ReadUE(r, 0, sps.Log2CtbSize - 2)) + 2;
  pps.SliceHeaderExtensionPresentFlag = Flag(r);
  pps.PPSExtensionPresentFlag = Flag(r);
  if (pps.PPSExtensionPresentFlag) {
    pps.PPSRangeExtensionsFlag = Flag(r);
    SkipSyntax(r, 7);  // the other extensions, not read
    if (pps.PPSRangeExtensionsFlag) ParsePPSRangeExtension(r, pps);
  }
  // Needs the tile layout from ParseTiles and the SPS CTB grid.
  DeriveTileTables(sps, pps);
}

}  // namespace

// Sums the filled table sizes. After DeriveTileTables this equals what TileTableEntriesFor
// predicted for the same layout.
size_t TH265PPS::TileTableEntries() const {
  return ColumnWidth.size() + RowHeight.size() + ColBd.size() + RowBd.size() + ColIdxX.size() +
         CtbAddrRsToTs.size() + CtbAddrTsToRs.size() + TileId.size() + TilePosRs.size();
}

bool ParseH265VPS(const uint8_t* Payload, size_t Len, TH265VPS& VPS) {
  VPS = TH265VPS();
  try {
    TReader r(Payload, Len);
    VPS.VPSId = Bits(r, 4);
    // Both base-layer flags must be 1 together, read as the 2-bit value 3.
    Require(r.GetBits(2) == 3);  // vps_base_layer_internal_flag, vps_base_layer_available_flag
    VPS.MaxLayers = uint8_t(Bits(r, 6) + 1);
    VPS.MaxSubLayers = uint8_t(Bits(r, 3) + 1);
    Require(VPS.MaxSubLayers <= kH265MaxSubLayers);
    VPS.TemporalIdNestingFlag = Flag(r);
    // Sixteen reserved bits.
    SkipSyntax(r, 16);
    ParseProfileTierLevel(r, VPS.MaxSubLayers - 1, VPS.ProfileTierLevel);
    VPS.SubLayerOrderingInfoPresentFlag = Flag(r);
    // When the flag is clear, only the last sub-layer is read. Unlike the SPS, the lower layers
    // are not filled in.
    for (int i = VPS.SubLayerOrderingInfoPresentFlag ? 0 : VPS.MaxSubLayers - 1; i < VPS.MaxSubLayers; ++i) {
      VPS.MaxDecPicBuffering[i] = int32_t(ReadUE(r, 0, kH265MaxDpbSize - 1)) + 1;
      // The reorder count may not exceed MaxDecPicBuffering - 1.
      VPS.NumReorderPics[i] = int32_t(ReadUE(r, 0, VPS.MaxDecPicBuffering[i] - 1));
      VPS.MaxLatencyIncrease[i] = ReadUE(r, 0, kMax32) - 1;
    }
    VPS.MaxLayerID = Bits(r, 6);
    VPS.NumLayerSets = int32_t(ReadUE(r, 0, 1023)) + 1;
    // One layer_id_included flag per layer id for each layer set after the first. For example, 3
    // sets with MaxLayerID 1 give 4 bits, checked against the bits left before skipping.
    const uint64_t layerIdFlags = uint64_t(VPS.NumLayerSets - 1) * (VPS.MaxLayerID + 1);
    Require(r.BitsLeft() >= layerIdFlags);
    SkipSyntax(r, layerIdFlags);
    VPS.TimingInfoPresentFlag = Flag(r);
    if (VPS.TimingInfoPresentFlag) {
      VPS.NumUnitsInTick = uint32_t(r.GetBits(32));
      VPS.TimeScale = uint32_t(r.GetBits(32));
      VPS.PocProportionalToTimingFlag = Flag(r);
      // Stored plus 1, unlike the VUI field.
      if (VPS.PocProportionalToTimingFlag) VPS.NumTicksPocDiffOne = ReadUE(r, 0, kMax32 - 1) + 1;
      VPS.NumHrdParameters = int32_t(ReadUE(r, 0, VPS.NumLayerSets));
      for (int i = 0; i < VPS.NumHrdParameters; ++i) {
        r.GetUE();  // hrd_layer_set_idx
        // The first HRD always carries common info; later ones signal it with a flag.
        const bool common = i == 0 || r.GetBitBoolean();
        SkipHrd(r, common, VPS.MaxSubLayers - 1);
      }
    }
    // Extension data after this flag is not read.
    SkipSyntax(r, 1);  // vps_extension_flag
  } catch (const Exception&) {
    // Fields set before the failure are discarded, so a failed parse leaves a default struct with
    // Parsed false.
    VPS = TH265VPS();
    return false;
  }
  VPS.Parsed = true;
  return true;
}

// VPSList is indexed by the 4-bit VPS id read from the payload, so it must cover ids 0 to 15.
bool ParseH265SPS(const uint8_t* Payload, size_t Len, const TH265VPS* VPSList, TH265SPS& SPS) {
  SPS = TH265SPS();
  try {
    TReader r(Payload, Len);
    ParseSPSBody(r, VPSList, SPS);
  } catch (const Exception&) {
    SPS = TH265SPS();
    return false;
  }
  SPS.Parsed = true;
  return true;
}

// MaxTileTableEntries caps the total size of the derived tile tables; a PPS whose layout would
// exceed it fails before allocation.
bool ParseH265PPS(const uint8_t* Payload, size_t Len, const TH265SPS* SPSList, size_t MaxTileTableEntries,
                  TH265PPS& PPS) {
  PPS = TH265PPS();
  try {
    TReader r(Payload, Len);
    ParsePPSBody(r, SPSList, MaxTileTableEntries, PPS);
  } catch (const Exception&) {
    PPS = TH265PPS();
    return false;
  }
  PPS.Parsed = true;
  return true;
}

}  // namespace ostravix

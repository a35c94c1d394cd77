// H.265 parameter sets: the video, sequence and picture parameter set records (syntax
// element names as in ITU-T H.265 clause 7.3.2) and their parsers.
//
// A parser reads the NAL unit's payload behind the 2-byte NAL header (emulation prevention
// removed), checks every value that indexes an array or sizes a table before using it,
// and answers false for anything it cannot read or does not accept; the record it fills
// is then left cleared (Parsed false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostravix {

// The output picture format an SPS asks for (libavutil's names; no libavutil needed).
enum TH265PixelFormat : uint8_t {
  AV_PIX_FMT_NONE,
  AV_PIX_FMT_GRAY8,
  AV_PIX_FMT_YUV420P,
  AV_PIX_FMT_YUV422P,
  AV_PIX_FMT_YUV444P,
  AV_PIX_FMT_GRAY16,
  AV_PIX_FMT_YUV420P9,
  AV_PIX_FMT_YUV422P9,
  AV_PIX_FMT_YUV444P9,
  AV_PIX_FMT_YUV420P10,
  AV_PIX_FMT_YUV422P10,
  AV_PIX_FMT_YUV444P10,
  AV_PIX_FMT_YUV420P12,
  AV_PIX_FMT_YUV422P12,
  AV_PIX_FMT_YUV444P12,
};

enum TH265SliceType : uint8_t { slBSlice = 0, slPSlice = 1, slISlice = 2 };

constexpr int kH265MaxVPS = 16;
constexpr int kH265MaxSPS = 32;
constexpr int kH265MaxPPS = 256;
constexpr int kH265MaxSubLayers = 7;
constexpr int kH265MaxShortTermRPS = 64;
constexpr int kH265MaxLongTermRefPics = 31;
constexpr int kH265MaxDeltaPocs = 32;
constexpr int kH265MaxDpbSize = 16;

struct TAVRational {
  int32_t Num = 0;
  int32_t Den = 1;
};

struct TH265PTLCommon {
  uint8_t ProfileSpace = 0;
  uint8_t TierFlag = 0;
  uint8_t ProfileIDC = 0;
  uint8_t ProfileCompatibilityFlag[32] = {};
  uint8_t LevelIDC = 0;
  uint8_t ProgressiveSourceFlag = 0;
  uint8_t InterlacedSourceFlag = 0;
  uint8_t NonPackedConstraintFlag = 0;
  uint8_t FrameOnlyConstraintFlag = 0;
};

struct TH265ProfileTierLevel {
  TH265PTLCommon General;
  TH265PTLCommon SubLayer[kH265MaxSubLayers];
  uint8_t SubLayerProfilePresentFlag[kH265MaxSubLayers] = {};
  uint8_t SubLayerLevelPresentFlag[kH265MaxSubLayers] = {};
};

// Offsets in luma samples.
struct TH265Window {
  int32_t LeftOffset = 0;
  int32_t RightOffset = 0;
  int32_t TopOffset = 0;
  int32_t BottomOffset = 0;
};

struct TH265VPS {
  bool Parsed = false;
  uint8_t VPSId = 0;
  uint8_t MaxLayers = 0;
  uint8_t MaxSubLayers = 0;
  uint8_t TemporalIdNestingFlag = 0;
  TH265ProfileTierLevel ProfileTierLevel;
  uint8_t SubLayerOrderingInfoPresentFlag = 0;
  int32_t MaxDecPicBuffering[kH265MaxSubLayers] = {};
  int32_t NumReorderPics[kH265MaxSubLayers] = {};
  int64_t MaxLatencyIncrease[kH265MaxSubLayers] = {};
  uint8_t MaxLayerID = 0;
  int32_t NumLayerSets = 0;
  uint8_t TimingInfoPresentFlag = 0;
  uint32_t NumUnitsInTick = 0;
  uint32_t TimeScale = 0;
  uint8_t PocProportionalToTimingFlag = 0;
  int64_t NumTicksPocDiffOne = 0;
  int32_t NumHrdParameters = 0;
};

// Coefficients in coding order (up-right diagonal scan), per size id and matrix id.
struct TH265ScalingList {
  uint8_t Sl[4][6][64] = {};
  uint8_t SlDc[2][6] = {};
};

struct TH265PCM {
  uint8_t BitDepth = 0;
  uint8_t BitDepthChroma = 0;
  uint8_t Log2MinPcmCbSize = 0;
  uint8_t Log2MaxPcmCbSize = 0;
  uint8_t LoopFilterDisableFlag = 0;
};

struct TH265VUI {
  TAVRational Sar;
  uint8_t OverscanInfoPresentFlag = 0;
  uint8_t OverscanAppropriateFlag = 0;
  uint8_t VideoSignalTypePresentFlag = 0;
  uint8_t VideoFormat = 0;
  uint8_t VideoFullRangeFlag = 0;
  uint8_t ColourDescriptionPresentFlag = 0;
  uint8_t ColourPrimaries = 0;
  uint8_t TransferCharacteristic = 0;
  uint8_t MatrixCoeffs = 0;
  uint8_t ChromaLocInfoPresentFlag = 0;
  uint32_t ChromaSampleLocTypeTopField = 0;
  uint32_t ChromaSampleLocTypeBottomField = 0;
  uint8_t NeutraChromaIndicationFlag = 0;
  uint8_t FieldSeqFlag = 0;
  uint8_t FrameFieldInfoPresentFlag = 0;
  uint8_t DefaultDisplayWindowFlag = 0;
  TH265Window DefDispWin;
  uint8_t VUITimingInfoPresentFlag = 0;
  uint32_t VUINumUnitsInTick = 0;
  uint32_t VUITimeScale = 0;
  uint8_t VUIPocProportionalToTimingFlag = 0;
  int64_t VUINumTicksPocDiffOneMinus1 = 0;
  uint8_t VUIHrdParametersPresentFlag = 0;
  uint8_t BitstreamRestrictionFlag = 0;
  uint8_t TilesFixedStructureFlag = 0;
  uint8_t MotionVectorsOverPicBoundariesFlag = 0;
  uint8_t RestrictedRefPicListsFlag = 0;
  uint32_t MinSpatialSegmentationIdc = 0;
  uint32_t MaxBytesPerPicDenom = 0;
  uint32_t MaxBitsPerMinCuDenom = 0;
  uint32_t Log2MaxMvLengthHorizontal = 0;
  uint32_t Log2MaxMvLengthVertical = 0;
};

// A short-term reference picture set: NumNegativePics entries before the current picture,
// then the rest of NumDeltaPocs after it.
struct TH265ShortTermRPS {
  int32_t NumNegativePics = 0;
  int32_t NumDeltaPocs = 0;
  int32_t DeltaPoc[kH265MaxDeltaPocs] = {};
  uint8_t Used[kH265MaxDeltaPocs] = {};
};

struct TH265TemporalLayer {
  int32_t MaxDecPicBuffering = 0;
  int32_t NumReorderPics = 0;
  int64_t MaxLatencyIncrease = 0;
};

struct TH265SPS {
  bool Parsed = false;
  uint8_t VPSId = 0;
  uint8_t MaxSubLayers = 0;
  TH265ProfileTierLevel ProfileTierLevel;
  uint8_t SPSId = 0;
  uint8_t ChromaFormatIdc = 0;  // 0 when the colour planes are coded apart
  uint8_t SeparateColourPlaneFlag = 0;
  int32_t Width = 0;  // luma samples, coded size
  int32_t Height = 0;
  TH265Window PicConfWin;
  TH265Window OutputWindow;
  int32_t OutputWidth = 0;  // the size after the conformance window
  int32_t OutputHeight = 0;
  uint8_t BitDepth = 0;
  TH265PixelFormat PixelFormat = AV_PIX_FMT_NONE;
  uint8_t HShift = 0;
  uint8_t VShift = 0;
  uint8_t Log2MaxPocLsb = 0;
  TH265TemporalLayer TemporalLayers[kH265MaxSubLayers];
  uint8_t Log2MinCbSize = 0;
  uint8_t Log2DiffMaxMinCodingBlockSize = 0;
  uint8_t Log2MinTbSize = 0;
  int32_t Log2MaxTrafoSize = 0;
  uint8_t Log2CtbSize = 0;
  uint8_t Log2MinPuSize = 0;
  int32_t MaxTransformHierarchyDepthInter = 0;
  int32_t MaxTransformHierarchyDepthIntra = 0;
  uint8_t ScalingListEnableFlag = 0;
  TH265ScalingList ScalingList;
  uint8_t AmpEnabledFlag = 0;
  uint8_t SaoEnabled = 0;
  uint8_t PCMEnabledFlag = 0;
  TH265PCM PCM;
  int32_t NbStRps = 0;
  TH265ShortTermRPS StRps[kH265MaxShortTermRPS];
  uint8_t LongTermRefPicsPresentFlag = 0;
  uint16_t LtRefPicPocLsbSps[kH265MaxLongTermRefPics] = {};
  uint8_t UsedByCurrPicLtSpsFlag[kH265MaxLongTermRefPics] = {};
  int32_t NumLongTermRefPicsSps = 0;
  uint8_t SpsTemporalMvpEnabledFlag = 0;
  uint8_t SpsStrongIntraSmoothingEnableFlag = 0;
  uint8_t SpsRangeExtensionFlag = 0;
  uint8_t TransformSkipRotationEnabledFlag = 0;
  uint8_t TransformSkipContextEnabledFlag = 0;
  uint8_t ImplicitRdpcmEnabledFlag = 0;
  uint8_t ExplicitRdpcmEnabledFlag = 0;
  uint8_t ExtendedPrecisionProcessingFlag = 0;
  uint8_t IntraSmoothingDisabledFlag = 0;
  uint8_t HighPrecisionOffsetsEnabledFlag = 0;
  uint8_t PersistentRiceAdaptationEnabledFlag = 0;
  uint8_t CabacBypassAlignmentEnabledFlag = 0;
  int32_t CtbWidth = 0;  // in coding tree blocks
  int32_t CtbHeight = 0;
  int32_t CtbSize = 0;  // CtbWidth * CtbHeight
  int32_t MinCbWidth = 0;
  int32_t MinCbHeight = 0;
  int32_t MinTbWidth = 0;
  int32_t MinTbHeight = 0;
  int32_t MinPuWidth = 0;
  int32_t MinPuHeight = 0;
  int32_t TbMask = 0;
  uint8_t VUIPresent = 0;
  TH265VUI VUI;
  int32_t QpBdOffset = 0;
};

struct TH265PPS {
  bool Parsed = false;
  uint8_t PPSId = 0;
  uint8_t SPSId = 0;
  uint8_t DependentSliceSegmentsEnabledFlag = 0;
  uint8_t OutputFlagPresentFlag = 0;
  uint8_t NumExtraSliceHeaderBits = 0;
  uint8_t SignDataHidingFlag = 0;
  uint8_t CabacInitPresentFlag = 0;
  int32_t NumRefIdxL0DefaultActive = 0;
  int32_t NumRefIdxL1DefaultActive = 0;
  int32_t PicInitQpMinus26 = 0;
  uint8_t ConstrainedIntraPredFlag = 0;
  uint8_t TransformSkipEnabledFlag = 0;
  uint8_t CuQpDeltaEnabledFlag = 0;
  int32_t DiffCuQpDeltaDepth = 0;
  int32_t CbQpOffset = 0;
  int32_t CrQpOffset = 0;
  uint8_t PicSliceLevelChromaQpOffsetsPresentFlag = 0;
  uint8_t WeightedPredFlag = 0;
  uint8_t WeightedBipredFlag = 0;
  uint8_t TransquantBypassEnableFlag = 0;
  uint8_t TilesEnabledFlag = 0;
  uint8_t EntropyCodingSyncEnabledFlag = 0;
  int32_t NumTileColumns = 1;
  int32_t NumTileRows = 1;
  uint8_t UniformSpacingFlag = 1;
  uint8_t LoopFilterAcrossTilesEnabledFlag = 1;
  uint8_t SeqLoopFilterAcrossSlicesEnabledFlag = 0;
  uint8_t DeblockingFilterControlPresentFlag = 0;
  uint8_t DeblockingFilterOverrideEnabledFlag = 0;
  uint8_t DisableDbf = 0;
  int32_t BetaOffset = 0;  // beta_offset_div2 * 2
  int32_t TcOffset = 0;    // tc_offset_div2 * 2
  uint8_t ScalingListDataPresentFlag = 0;
  TH265ScalingList ScalingList;
  uint8_t ListsModificationPresentFlag = 0;
  int32_t Log2ParallelMergeLevel = 0;
  uint8_t SliceHeaderExtensionPresentFlag = 0;
  uint8_t PPSExtensionPresentFlag = 0;
  uint8_t PPSRangeExtensionsFlag = 0;
  int32_t Log2MaxTransformSkipBlockSize = 0;
  uint8_t CrossComponentPredictionEnabledFlag = 0;
  uint8_t ChromaQpOffsetListEnabledFlag = 0;
  int32_t DiffCuChromaQpOffsetDepth = 0;
  int32_t ChromaQpOffsetListLen = 0;
  int8_t CbQpOffsetList[6] = {};
  int8_t CrQpOffsetList[6] = {};
  int32_t Log2SaoOffsetScaleLuma = 0;
  int32_t Log2SaoOffsetScaleChroma = 0;

  // Tile tables (clause 6.5.1), in coding tree blocks: column widths and row heights per
  // tile, their boundaries (one more entry each), the tile column of each CTB column, the
  // raster-to-tile scan maps and the tile id per CTB (tile-scan address), and the
  // raster address of each tile's first CTB.
  std::vector<int32_t> ColumnWidth;
  std::vector<int32_t> RowHeight;
  std::vector<int32_t> ColBd;
  std::vector<int32_t> RowBd;
  std::vector<int32_t> ColIdxX;
  std::vector<int32_t> CtbAddrRsToTs;
  std::vector<int32_t> CtbAddrTsToRs;
  std::vector<int32_t> TileId;
  std::vector<int32_t> TilePosRs;

  // Entries in the tile tables, for the parser's memory budget.
  size_t TileTableEntries() const;
};

// Payload: the bytes behind the 2-byte NAL header.
bool ParseH265VPS(const uint8_t* Payload, size_t Len, TH265VPS& VPS);
// VPSList: the kH265MaxVPS stored video parameter sets.
bool ParseH265SPS(const uint8_t* Payload, size_t Len, const TH265VPS* VPSList, TH265SPS& SPS);
// SPSList: the kH265MaxSPS stored sequence parameter sets. A PPS whose tile tables would
// take more than MaxTileTableEntries entries is refused.
bool ParseH265PPS(const uint8_t* Payload, size_t Len, const TH265SPS* SPSList, size_t MaxTileTableEntries,
                  TH265PPS& PPS);

}  // namespace ostravix

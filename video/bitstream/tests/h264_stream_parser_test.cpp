/*
 * Tests the H.264 stream parser on Annex B bytes. Some inputs are written bit by bit with
 * TBitWriter and others come from libx264; the tests check the picture size the SPS reports and
 * the pictures handed to OnFrame. Sps, Pps and Slice build NAL units with 4-byte start codes from
 * a few varied fields, and the fixture copies every delivered picture through CollectFrames. The
 * table suites check sizes and rejected SPSs, where a rejected SPS must leave the size of the one
 * before it. The other tests cover start code search, reference-only filtering, the stored SPS and
 * PPS put in front of IDR pictures, field pairs and Reset.
 */
#include "video/bitstream/h264_stream_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "video/bitstream/tests/bit_writer.h"
#include "video/bitstream/tests/frame_collector.h"
#include "video/tests/x26x_encoder.h"

namespace ostravix {
namespace {

using test::Bytes;
using test::Concat;
using test::NalUnit;
using test::TBitWriter;

// Sps writes the chroma format, bit depth and scaling-matrix fields only for these profile values,
// so the High, High444 and monochrome cases need the parser to read them there.
bool CarriesChromaInfo(int profile) { return profile == 100 || profile == 110 || profile == 122 || profile == 244; }

// The fields of a sequence parameter set the tests vary; the rest is fixed.
struct SpsFields {
  // The defaults give a profile 66 SPS of 80 x 45 macroblocks (1280 x 720) with nal_ref_idc 3, so
  // the header byte is 0x67.
  int profile = 66;
  int refIdc = 3;
  uint64_t spsId = 0;
  uint64_t chromaFormat = 1;
  uint64_t log2MaxFrameNumMinus4 = 0;
  uint64_t pocType = 0;
  uint64_t log2MaxPocLsbMinus4 = 0;
  uint64_t widthInMbs = 80;
  uint64_t heightInMapUnits = 45;
  bool frameMbsOnly = true;
  bool cropping = false;
  // The offsets count crop units of 2 samples in the cases below. For example, bottom 4 takes 1088
  // rows down to 1080, and left 1 with right 3 takes 208 columns to 200.
  uint64_t crop[4] = {};  // left, right, top, bottom
  bool timing = false;
  uint32_t numUnitsInTick = 1001;
  uint32_t timeScale = 60000;
};

Bytes Sps(const SpsFields& f) {
  TBitWriter w;
  // These are profile_idc, constraint flags all zero, level_idc 40, then seq_parameter_set_id as
  // Exp-Golomb.
  w.Bits(f.profile, 8).Bits(0, 8).Bits(40, 8).UE(f.spsId);
  if (CarriesChromaInfo(f.profile)) {
    w.UE(f.chromaFormat);
    if (f.chromaFormat == 3) w.Bit(false);
    w.UE(0).UE(0).Bit(false).Bit(false);  // bit depths, qpprime, no scaling matrices
  }
  w.UE(f.log2MaxFrameNumMinus4).UE(f.pocType);
  if (f.pocType == 0) w.UE(f.log2MaxPocLsbMinus4);
  w.UE(1).Bit(false);  // max_num_ref_frames, gaps
  // Sizes are coded minus one, so widthInMbs 2^32 goes out as 2^32 - 1. With frame_mbs_only_flag
  // 0, each map unit counts as two macroblock rows.
  w.UE(f.widthInMbs - 1).UE(f.heightInMapUnits - 1).Bit(f.frameMbsOnly);
  if (!f.frameMbsOnly) w.Bit(false);
  // These are direct_8x8_inference_flag, on, then frame_cropping_flag.
  w.Bit(true).Bit(f.cropping);
  if (f.cropping) w.UE(f.crop[0]).UE(f.crop[1]).UE(f.crop[2]).UE(f.crop[3]);
  w.Bit(f.timing);
  if (f.timing) {
    // The aspect ratio, overscan, video signal and chroma location flags are off; then come
    // timing_info_present_flag, the two 32-bit timing values and fixed_frame_rate_flag off.
    w.Bits(0, 4).Bit(true).Bits(f.numUnitsInTick, 32).Bits(f.timeScale, 32).Bit(false);
    w.Bits(0, 4);  // no HRD, no picture structure, no restrictions
  }
  w.Trailing();
  // The NAL header holds forbidden bit 0, nal_ref_idc in bits 5-6 and type 7, so refIdc 0 gives
  // 0x07.
  return NalUnit({uint8_t(f.refIdc << 5 | 7)}, w.Get());
}

// The header is 0x68 (ref idc 3, type 8), then pps_id 0 naming sps_id 0, CAVLC, no bottom-field
// POC flag and one slice group. Slice names this PPS 0.
Bytes Pps() { return NalUnit({0x68}, TBitWriter().UE(0).UE(0).Bit(false).Bit(false).UE(0).Trailing().Get()); }

enum Picture { kFrame, kTopField, kBottomField };

// A slice of NAL type 1 or 5 whose header says frame, top field or bottom field (for an
// SPS with log2_max_frame_num 4 and, for fields, frame_mbs_only_flag 0).
Bytes Slice(int type, Picture picture) {
  TBitWriter w;
  w.UE(0).UE(7).UE(0).Bits(0, 4);  // first_mb_in_slice, slice_type I, pps id, frame_num
  // field_pic_flag comes first, then bottom_field_flag for fields only; these two bits decide
  // frame, top or bottom.
  w.Bit(picture != kFrame);
  if (picture != kFrame) w.Bit(picture == kBottomField);
  w.Bits(0xA5A5, 16).Trailing();  // stands for the rest of the slice
  // Header 0x60 | type gives nal_ref_idc 3 with type 1 (non-IDR) or 5 (IDR).
  return NalUnit({uint8_t(0x60 | type)}, w.Get());
}

// NAL units as the parser keeps them, taken from a run of them with 4-byte start codes
// that another one follows.
Bytes StoredForm(const Bytes& nals) {
  // This drops the first zero of the leading 4-byte start code and appends the zero the next NAL's
  // start code leaves behind, so 00 00 00 01 67 ... becomes 00 00 01 67 ... 00.
  Bytes stored(nals.begin() + 1, nals.end());
  stored.push_back(0);
  return stored;
}

class H264StreamParserTest : public testing::Test {
protected:
  H264StreamParserTest() { test::CollectFrames(parser, delivered); }
  // The delivery tests show frame kind 1 coming out as type 301, kind 2 as 302 and kind 7 as 0.
  void Add(const Bytes& data, double timestamp = 100.5, int frameKind = 0) {
    parser.AddH264Frame(data.data(), int(data.size()), TDateTime(timestamp), frameKind);
  }
  void ExpectSize(int64_t width, int64_t height) {
    EXPECT_TRUE(parser.SPS().IsReady());
    EXPECT_EQ(parser.SPS().GetWidth(), width);
    EXPECT_EQ(parser.SPS().GetHeight(), height);
  }

  TH264StreamParser parser;
  std::vector<test::TDeliveredFrame> delivered;
};

struct SizeCase {
  const char* name;
  SpsFields sps;
  int64_t width;
  int64_t height;
};

SpsFields Mbs(uint64_t width, uint64_t height) {
  SpsFields f;
  f.widthInMbs = width;
  f.heightInMapUnits = height;
  return f;
}

SpsFields Cropped(SpsFields f, uint64_t left, uint64_t right, uint64_t top, uint64_t bottom) {
  f.cropping = true;
  f.crop[0] = left, f.crop[1] = right, f.crop[2] = top, f.crop[3] = bottom;
  return f;
}

SpsFields Profile(SpsFields f, int profile, uint64_t chroma) {
  f.profile = profile;
  f.chromaFormat = chroma;
  return f;
}

// This only clears frame_mbs_only_flag, so Mbs(80, 23) becomes 23 map units of two rows: 1280 x
// 736.
SpsFields FieldCoded(SpsFields f) {
  f.frameMbsOnly = false;
  return f;
}

class H264SpsSize : public H264StreamParserTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(H264SpsSize, GivesThePictureSize) {
  Add(Sps(GetParam().sps));
  ExpectSize(GetParam().width, GetParam().height);
}

// 256 and more macroblocks across or down keep their size (no 8-bit wrap).
INSTANTIATE_TEST_SUITE_P(
    Table, H264SpsSize,
    testing::Values(SizeCase{"Hd1080CropsFourUnits", Cropped(Mbs(120, 68), 0, 0, 0, 4), 1920, 1080},
                    SizeCase{"Dci4K", Mbs(256, 135), 4096, 2160},
                    SizeCase{"Uhd8K", Mbs(480, 270), 7680, 4320},
                    SizeCase{"CropsOnEverySide", Cropped(Mbs(13, 8), 1, 3, 2, 0), 200, 124},
                    SizeCase{"FieldCodedDoublesTheMapUnits", FieldCoded(Cropped(Mbs(120, 34), 0, 0, 0, 4)), 1920, 1080},
                    SizeCase{"High", Profile(Mbs(80, 45), 100, 1), 1280, 720},
                    SizeCase{"High444ReadsItsChromaInfo", Profile(Mbs(40, 23), 244, 3), 640, 368},
                    SizeCase{"MonochromeHigh", Profile(Mbs(40, 23), 100, 0), 640, 368}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
  const char* name;
  SpsFields sps;
};

// Starts from a valid 640 x 368 SPS, so each reject case differs from it in one field.
SpsFields With(void (*change)(SpsFields&)) {
  SpsFields f = Mbs(40, 23);
  change(f);
  return f;
}

class H264SpsRejected : public H264StreamParserTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(H264SpsRejected, LeavesThePreviousSize) {
  // A valid 1920 x 1080 SPS comes first, so a rejection shows as that size staying in place.
  Add(Sps(Cropped(Mbs(120, 68), 0, 0, 0, 4)));
  Add(Sps(GetParam().sps));
  ExpectSize(1920, 1080);
}

// The values are chroma_format_idc 4, sps id 32, poc type 3, log2_max_pic_order_cnt_lsb 13 + 4 =
// 17, values of 2^32 and a zero time_scale.
INSTANTIATE_TEST_SUITE_P(
    Table, H264SpsRejected,
    testing::Values(RejectCase{"ChromaFormat4", Profile(Mbs(80, 45), 100, 4)},
                    RejectCase{"SpsId32", With([](SpsFields& f) { f.spsId = 32; })},
                    RejectCase{"PocType3", With([](SpsFields& f) { f.pocType = 3; })},
                    RejectCase{"PocLsbOver16Bits", With([](SpsFields& f) { f.log2MaxPocLsbMinus4 = 13; })},
                    RejectCase{"WidthOver32Bits", With([](SpsFields& f) { f.widthInMbs = uint64_t{1} << 32; })},
                    RejectCase{"CropOver32Bits", Cropped(Mbs(40, 23), 0, 0, uint64_t{1} << 32, 0)},
                    RejectCase{"ZeroTimeScale", With([](SpsFields& f) { f.timing = true, f.timeScale = 0; })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(H264StreamParserTest, ReadsTheVuiTiming) {
  SpsFields f = Mbs(80, 45);
  f.timing = true;
  Add(Sps(f));
  ExpectSize(1280, 720);
  EXPECT_EQ(parser.SPS().NumUnitsInTick, 1001u);
  EXPECT_EQ(parser.SPS().TimeScale, 60000u);
}

TEST_F(H264StreamParserTest, ATruncatedSpsIsRejected) {
  Add(Sps(Mbs(80, 45)));
  const Bytes whole = Sps(Cropped(Mbs(120, 68), 0, 0, 0, 4));
  // Only the start code, header, profile, constraint and level bytes are kept, so the SPS ends
  // before its id and size.
  Add(Bytes(whole.begin(), whole.begin() + 8));
  ExpectSize(1280, 720);
}

struct EncodedSize {
  int width;
  int height;
  const char* pixelFormat;
};

TEST(H264StreamParser, ReadsTheSizeOfLibx264Streams) {
  const EncodedSize sizes[] = {{1280, 720, "yuv420p"}, {1920, 1080, "yuv420p"}, {202, 118, "yuv420p"},
                               {640, 368, "yuv444p"}};
  for (const EncodedSize& size : sizes) {
    // This asks for one picture. 202 x 118 is not a multiple of 16, so that size has to come out
    // of the cropping fields.
    const auto pictures = test::EncodeTestPictures({"libx264", size.width, size.height, 1, size.pixelFormat});
    ASSERT_EQ(pictures.size(), 1u) << "libx264 through libavcodec";
    TH264StreamParser parser;
    parser.Reset();
    parser.AddH264Frame(pictures[0].data(), int(pictures[0].size()), TDateTime(), 0);
    EXPECT_EQ(parser.SPS().GetWidth(), size.width) << size.pixelFormat;
    EXPECT_EQ(parser.SPS().GetHeight(), size.height) << size.pixelFormat;
    EXPECT_FALSE(parser.SPSNAL().empty());
    EXPECT_FALSE(parser.PPSNAL().empty());
  }
}

// The data has 00 00 01 at offsets 1 (type 20), 6, 10 and 16, and the search returns the offset of
// the 00 00 01 at or after the start given. A code counts only with two bytes behind it, so the
// one at 16 needs Len 21.
TEST(H264StreamParser, StartCodeSearch) {
  const Bytes data = {0xAA, 0, 0, 1, 0x14, 0xFF, 0, 0, 1, 0x67, 0, 0, 1, 0x65, 0x88, 0x80, 0, 0, 1, 0x41, 0x9A};
  const int len = int(data.size());
  EXPECT_EQ(FindH264StartCode(data.data(), len, 0), 6);  // type 20 at 1 is skipped
  EXPECT_EQ(FindH264StartCode(data.data(), len, 7), 10);
  EXPECT_EQ(FindH264StartCode(data.data(), len, 11), 16);  // the last one sits at Len - 5
  EXPECT_EQ(FindH264StartCode(data.data(), len - 1, 11), -1);
  EXPECT_EQ(FindH264StartCode(data.data(), len, len - 4), -1);
  EXPECT_EQ(FindH264StartCode(nullptr, len, 0), -1);
}

// The fixture's parser starts with ReferenceNALsOnly on, so an SPS with nal_ref_idc 0 is ignored
// until it is turned off.
TEST_F(H264StreamParserTest, ReferenceNALsOnlyIgnoresNonReferenceUnits) {
  SpsFields unreferenced = Mbs(80, 45);
  unreferenced.refIdc = 0;
  Add(Sps(unreferenced));
  EXPECT_FALSE(parser.SPS().IsReady());
  Bytes forbidden = Sps(Mbs(80, 45));
  // Byte 4 is the header behind the 4-byte start code; 0x80 sets forbidden_zero_bit, and that unit
  // is ignored as well.
  forbidden[4] |= 0x80;
  Add(forbidden);
  EXPECT_FALSE(parser.SPS().IsReady());

  parser.ReferenceNALsOnly = false;
  Add(Sps(unreferenced));
  ExpectSize(1280, 720);
}

// Two slices of one frame with SPS and PPS in front make one picture that holds the whole input,
// byte for byte.
TEST_F(H264StreamParserTest, AFrameSliceDeliversTheWholeInput) {
  const Bytes frame = Concat({Sps(Mbs(80, 45)), Pps(), Slice(5, kFrame), Slice(5, kFrame)});
  Add(frame, 100.5, 1);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].data, frame);
  EXPECT_EQ(delivered[0].timestamp, 100.5);
  EXPECT_EQ(delivered[0].frameType, 301);
  // Each NAL runs from its 00 00 01 to the next one (a 4-byte start code's first zero
  // stays with the NAL before it).
  const TBytes& settings = parser.SettingsNALs();
  EXPECT_EQ(Bytes(settings.begin(), settings.end()), StoredForm(Concat({Sps(Mbs(80, 45)), Pps()})));
}

// Timestamp 0 counts as none given. The lone IDR slice gets the earlier SPS and PPS, in their
// stored form, in front.
TEST_F(H264StreamParserTest, AnIdrFrameWithoutSettingsGetsTheStoredOnes) {
  Add(Concat({Sps(Mbs(80, 45)), Pps(), Slice(5, kFrame)}));
  const Bytes idr = Slice(5, kFrame);
  const double before = Now().Value;
  Add(idr, 0, 7);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].data, Concat({StoredForm(Concat({Sps(Mbs(80, 45)), Pps()})), idr}));
  EXPECT_EQ(delivered[1].frameType, 0);  // an unknown frame kind
  EXPECT_GE(delivered[1].timestamp, before);  // none given: now
  EXPECT_LE(delivered[1].timestamp, Now().Value);
}

// The top field is held back until the bottom field in the next input completes it. The picture is
// both inputs joined, stamped with the second input's time.
TEST_F(H264StreamParserTest, TwoFieldsDeliverOnePictureAfterTheSecond) {
  const Bytes first = Concat({Sps(FieldCoded(Mbs(80, 23))), Pps(), Slice(5, kTopField)});
  const Bytes second = Slice(1, kBottomField);
  Add(first, 10, 2);
  EXPECT_TRUE(delivered.empty());
  Add(second, 11, 0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].data, Concat({first, second}));
  EXPECT_EQ(delivered[0].frameType, 302);  // from the first field
  EXPECT_EQ(delivered[0].timestamp, 11);

  Add(Slice(1, kFrame));  // nothing left pending
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].data, Slice(1, kFrame));
}

// A top and a bottom field in one input make a single picture, with no separate one for the first
// field.
TEST_F(H264StreamParserTest, BothFieldsInOneInputAreDeliveredOnce) {
  const Bytes both = Concat({Sps(FieldCoded(Mbs(80, 23))), Pps(), Slice(5, kTopField), Slice(1, kBottomField)});
  Add(both);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].data, both);
}

// The stored settings go in front of a field pair's IDR field once; a second slice of the
// same field must not drop what the first one took.
TEST_F(H264StreamParserTest, AMultiSliceIdrFieldKeepsItsSlices) {
  const Bytes settings = Concat({Sps(FieldCoded(Mbs(80, 23))), Pps()});
  // This input stores the settings and goes out on its own as delivered[0].
  Add(Concat({settings, Slice(5, kFrame)}));
  const Bytes top = Concat({Slice(5, kTopField), Slice(5, kTopField)});
  const Bytes bottom = Slice(1, kBottomField);
  Add(top);
  Add(bottom);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].data, Concat({StoredForm(settings), top, bottom}));
}

// Reset drops the held top field but keeps the SPS, so the size still answers and a new top field
// waits for a partner of its own.
TEST_F(H264StreamParserTest, ResetForgetsThePendingFieldAndKeepsTheSps) {
  Add(Concat({Sps(FieldCoded(Mbs(80, 23))), Pps(), Slice(1, kTopField)}));
  parser.Reset();
  ExpectSize(1280, 736);
  Add(Slice(1, kTopField));  // a first field again, not the partner of the old one
  EXPECT_TRUE(delivered.empty());
}

// Bytes with no 00 00 01, a null pointer with a length, and a negative length all yield no picture
// and no SPS.
TEST_F(H264StreamParserTest, DataWithoutStartCodesIsIgnored) {
  const Bytes noise(64, 0xFF);
  Add(noise);
  parser.AddH264Frame(nullptr, 10, TDateTime(), 0);
  parser.AddH264Frame(noise.data(), -1, TDateTime(), 0);
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(parser.SPS().IsReady());
}

}  // namespace
}  // namespace ostravix

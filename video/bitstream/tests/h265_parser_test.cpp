/*
 * Tests the H.265 parser on libx265 key frames and on VPS, SPS, PPS and slice NALs written field
 * by field. The checks cover the sizes it reports, the parameter sets it accepts, the tile tables
 * it derives and the pictures it hands to OnFrame. A NAL is parsed only once the start code behind
 * it has arrived, so most inputs end with an access unit delimiter. Parameter sets are read back
 * by id through SPS, PPS and VPS, while CurrentSPS and CurrentPPS follow the slices walked.
 * SplitNals and NalsOfType cut encoded streams into NALs so tests can feed parts of a frame or
 * count its units.
 */
#include "video/bitstream/h265_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/bitstream/tests/frame_collector.h"
#include "video/bitstream/tests/h265_syntax_writer.h"
#include "video/tests/x26x_encoder.h"

namespace ostravix {
namespace {

using test::Bytes;
using test::Concat;
using test::H265Aud;
using test::H265Pps;
using test::H265PpsFields;
using test::H265Slice;
using test::H265SliceFields;
using test::H265Sps;
using test::H265SpsFields;
using test::H265Vps;

// The NAL units of an Annex B stream, each from its 00 00 01 (with 4-byte start codes
// for the ones written here).
std::vector<Bytes> SplitNals(const Bytes& stream) {
  // This records each 00 00 01. A 4-byte code 00 00 00 01 at offset 0 is recorded at 1, leaving
  // its first zero out.
  std::vector<size_t> starts;
  for (size_t i = 0; i + 2 < stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i);
  }
  std::vector<Bytes> nals;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
    if (k + 1 < starts.size() && stream[end - 1] == 0) --end;  // the next one's leading zero
    // The dropped zero is put back in front, so every NAL comes out with a 4-byte start code and
    // its header at byte 4.
    Bytes nal = {0};
    nal.insert(nal.end(), stream.begin() + starts[k], stream.begin() + end);
    nals.push_back(nal);
  }
  return nals;
}

// Bits 1-6 of byte 4 hold the type; for example, header byte 0x40 gives 32 (VPS) and 0x42 gives 33
// (SPS).
int NalType(const Bytes& nal) { return (nal[4] >> 1) & 63; }

// Joins the NALs of the listed types in stream order, whatever order the types are listed in; a
// type listed twice copies its NALs twice.
Bytes NalsOfType(const Bytes& stream, std::initializer_list<int> types) {
  Bytes out;
  for (const Bytes& nal : SplitNals(stream)) {
    for (int type : types) {
      if (NalType(nal) == type) out.insert(out.end(), nal.begin(), nal.end());
    }
  }
  return out;
}

// Returns the first libx265 picture, or empty bytes when the encoder gives none; callers turn
// empty into a failed ASSERT.
Bytes KeyFrame(int width, int height, const char* pixelFormat = "yuv420p") {
  const auto pictures = test::EncodeTestPictures({"libx265", width, height, 1, pixelFormat});
  return pictures.empty() ? Bytes() : pictures[0];
}

class H265ParserTest : public testing::Test {
protected:
  H265ParserTest() { test::CollectFrames(parser, delivered); }
  // With true the data is walked now; UnparsedDataWaitsAndResetDropsIt shows that false only
  // buffers it.
  bool Add(const Bytes& data, double timestamp = 0) {
    return parser.AddH265Data(data.data(), int(data.size()), true, TDateTime(timestamp));
  }

  TH265Parser parser;
  std::vector<test::TDeliveredFrame> delivered;
};

struct KeyFrameCase {
  const char* name;
  int width;
  int height;
  const char* pixelFormat;
  // These hold the GetWidth and GetHeight size. In these cases it is the output size rounded up to
  // a multiple of 8, e.g. 210 x 118 to 216 x 120.
  int codedWidth;
  int codedHeight;
  TH265PixelFormat format;
};

class H265KeyFrame : public H265ParserTest, public testing::WithParamInterface<KeyFrameCase> {};

// The sizes of a libx265 key frame: GetWidth and GetHeight give the coded size, the output
// size drops the conformance window in luma samples of the picture's chroma format.
TEST_P(H265KeyFrame, GivesTheSizes) {
  const KeyFrameCase& c = GetParam();
  const Bytes frame = KeyFrame(c.width, c.height, c.pixelFormat);
  ASSERT_FALSE(frame.empty()) << "libx265 through libavcodec";
  parser.Reset();
  EXPECT_TRUE(parser.AddH265Data(frame.data(), int(frame.size()), true, TDateTime()));
  EXPECT_EQ(parser.GetWidth(), c.codedWidth);
  EXPECT_EQ(parser.GetHeight(), c.codedHeight);
  // This key frame's parameter sets are found under id 0.
  const TH265SPS* sps = parser.SPS(0);
  EXPECT_EQ(sps->OutputWidth, c.width);
  EXPECT_EQ(sps->OutputHeight, c.height);
  EXPECT_EQ(sps->PixelFormat, c.format);
  EXPECT_TRUE(parser.PPS(0)->Parsed);
  EXPECT_TRUE(parser.VPS(0)->Parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, H265KeyFrame,
    testing::Values(KeyFrameCase{"Main200x120", 200, 120, "yuv420p", 200, 120, AV_PIX_FMT_YUV420P},
                    KeyFrameCase{"Main210x118", 210, 118, "yuv420p", 216, 120, AV_PIX_FMT_YUV420P},
                    KeyFrameCase{"Hd1080", 1920, 1080, "yuv420p", 1920, 1080, AV_PIX_FMT_YUV420P},
                    KeyFrameCase{"Monochrome", 210, 118, "gray", 216, 120, AV_PIX_FMT_GRAY8},
                    KeyFrameCase{"Chroma422", 210, 118, "yuv422p", 216, 120, AV_PIX_FMT_YUV422P},
                    KeyFrameCase{"Chroma444", 210, 118, "yuv444p", 216, 120, AV_PIX_FMT_YUV444P},
                    KeyFrameCase{"Main10", 200, 120, "yuv420p10le", 200, 120, AV_PIX_FMT_YUV420P10}),
    [](const auto& info) { return std::string(info.param.name); });

// An SPS waits for a start code behind it. VPS and SPS alone leave the size at 0. After Reset, the
// large frame's SPS waits until the AUD arrives, so 200 x 120 still answers.
TEST_F(H265ParserTest, AnSpsThatIsTheLastNalWaitsForTheNext) {
  const Bytes small = KeyFrame(200, 120);
  const Bytes large = KeyFrame(400, 240);
  ASSERT_FALSE(small.empty());
  Add(NalsOfType(small, {32, 33}));
  EXPECT_EQ(parser.GetWidth(), 0);

  // With the whole key frame behind it, the 200 x 120 SPS is read.
  Add(small);
  parser.Reset();
  Add(NalsOfType(large, {32, 33}));
  EXPECT_EQ(parser.GetWidth(), 200);
  EXPECT_EQ(parser.GetHeight(), 120);
  Add(H265Aud());  // the start code behind the SPS arrives
  EXPECT_EQ(parser.GetWidth(), 400);
  EXPECT_EQ(parser.GetHeight(), 240);
}

// The cap is 5 MiB of unparsed bytes in total. Six MiB at once, or 3 MiB on top of 3 MiB already
// buffered, is refused and empties the buffer, while exactly 5 MiB is kept. 0xFF bytes hold no
// start code, so all of it stays buffered.
TEST_F(H265ParserTest, MoreThanFiveMiBIsRefusedAndEmptiesTheBuffer) {
  const Bytes six(6 * 1024 * 1024, 0xFF);
  EXPECT_FALSE(Add(six));
  EXPECT_EQ(parser.BufferedBytes(), 0);

  const Bytes three(3 * 1024 * 1024, 0xFF);
  EXPECT_TRUE(Add(three));
  EXPECT_EQ(parser.BufferedBytes(), int(three.size()));
  EXPECT_FALSE(Add(three));
  EXPECT_EQ(parser.BufferedBytes(), 0);

  const Bytes exactly(5 * 1024 * 1024, 0xFF);
  EXPECT_TRUE(Add(exactly));
}

// An SPS needs a VPS seen before it and a PPS needs an SPS; a fresh parser shows the second case
// while still accepting the VPS.
TEST_F(H265ParserTest, ParameterSetsNamingUnseenOnesAreRejected) {
  Add(Concat({H265Sps({}), H265Aud()}));
  EXPECT_FALSE(parser.SPS(0)->Parsed);
  EXPECT_EQ(parser.GetWidth(), 0);

  TH265Parser other;
  const Bytes stream = Concat({H265Vps(), H265Pps({}), H265Aud()});
  other.AddH265Data(stream.data(), int(stream.size()), true, TDateTime());
  EXPECT_TRUE(other.VPS(0)->Parsed);
  EXPECT_FALSE(other.PPS(0)->Parsed);
}

TEST_F(H265ParserTest, TheBuilderDeliversKeyFramesWithTheirParameterSetsInFront) {
  // Three libx265 pictures, the first a key frame, are added at timestamps 10, 11 and 12.
  const auto pictures = test::EncodeTestPictures({"libx265", 200, 120, 3});
  ASSERT_EQ(pictures.size(), 3u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    Add(pictures[i], 10.0 + double(i));
  }
  // A picture goes out when the next one's first slice is walked, which waits for the
  // start code behind it: so far only the first.
  EXPECT_EQ(delivered.size(), 1u);
  Add(H265Aud(), 20.0);
  ASSERT_EQ(delivered.size(), 2u);
  const TH265FrameBuilder& builder = parser.FrameBuilder();
  // These are the VPS, SPS and PPS NALs the builder keeps, in that order, and they head the
  // delivered key frame.
  const Bytes settings = Concat({Bytes(builder.VPSNAL().begin(), builder.VPSNAL().end()),
                                 Bytes(builder.SPSNAL().begin(), builder.SPSNAL().end()),
                                 Bytes(builder.PPSNAL().begin(), builder.PPSNAL().end())});
  // The key frame is 400 and the next picture 401; each picture keeps the timestamp of the call
  // that carried it.
  EXPECT_EQ(delivered[0].frameType, 400);
  EXPECT_EQ(delivered[0].timestamp, 10.0);
  ASSERT_GT(delivered[0].data.size(), settings.size());
  EXPECT_EQ(Bytes(delivered[0].data.begin(), delivered[0].data.begin() + settings.size()), settings);
  // Behind them, the key frame's own NALs from its SEI on.
  EXPECT_EQ(SplitNals(Bytes(delivered[0].data.begin() + settings.size(), delivered[0].data.end())).size(),
            SplitNals(NalsOfType(pictures[0], {39, 19, 20})).size());
  EXPECT_EQ(delivered[1].frameType, 401);
  EXPECT_EQ(delivered[1].timestamp, 11.0);
  // The second picture starts with its own slice, type 1, with no parameter sets in front.
  EXPECT_EQ(NalType(SplitNals(delivered[1].data)[0]), 1);
}

// Start codes sit at 0, 6 and 12. The search returns the offset of the 00 00 01 and sets type to
// (b >> 1) & 63 of the byte after it. A code counts only at Len - 5 or earlier, so Len 4 finds
// nothing even at 0.
TEST(H265StartCode, SkipsTypesAbove40AndReportsTheType) {
  // 00 00 01 with types 41 (0x52), 40 (0x50) and 19 (0x26); the last at Len - 5.
  const Bytes data = {0, 0, 1, 0x52, 0x01, 0xAA, 0, 0, 1, 0x50, 0x01, 0xBB, 0, 0, 1, 0x26, 0x01};
  const int len = int(data.size());
  int type = -1;
  EXPECT_EQ(FindH265StartCode(data.data(), len, 0, type), 6);
  EXPECT_EQ(type, 40);
  EXPECT_EQ(FindH265StartCode(data.data(), len, 7, type), 12);
  EXPECT_EQ(type, 19);
  EXPECT_EQ(FindH265StartCode(data.data(), len - 1, 7, type), -1);
  EXPECT_EQ(FindH265StartCode(data.data(), len, len - 4, type), -1);
  EXPECT_EQ(FindH265StartCode(data.data(), 4, 0, type), -1);
}

// Parameter sets written field by field.
class H265ParameterSetTest : public H265ParserTest {
protected:
  // The AUD goes last so the PPS has a start code behind it and is parsed within this call.
  void AddSets(const H265SpsFields& sps, const H265PpsFields& pps) {
    Add(Concat({H265Vps(), H265Sps(sps), H265Pps(pps), H265Aud()}));
  }
};

struct SpsCase {
  const char* name;
  H265SpsFields sps;
  bool accepted;
};

// Sizes are in luma samples. LargestSquare gives (16255 + 128)^2 = 268402689, below 2^28 =
// 268435456, while 16256 gives exactly 2^28 and is refused.
H265SpsFields Sized(uint64_t width, uint64_t height) {
  H265SpsFields f;
  f.width = width;
  f.height = height;
  return f;
}

H265SpsFields SpsWith(void (*change)(H265SpsFields&)) {
  H265SpsFields f;
  change(f);
  return f;
}

class H265SpsChecks : public H265ParameterSetTest, public testing::WithParamInterface<SpsCase> {};

// This looks in slot spsId % 32, so SpsId32 checks that slot 0 stays empty. A rejected SPS leaves
// the width at 0 because none came before it.
TEST_P(H265SpsChecks, AcceptOnlyWhatTheParserCanHold) {
  Add(Concat({H265Vps(), H265Sps(GetParam().sps), H265Aud()}));
  const TH265SPS* sps = parser.SPS(int(GetParam().sps.spsId % 32));
  EXPECT_EQ(sps->Parsed, GetParam().accepted);
  if (GetParam().accepted) {
    EXPECT_EQ(parser.GetWidth(), int32_t(GetParam().sps.width));
  } else {
    EXPECT_EQ(parser.GetWidth(), 0);
  }
}

// (Width + 128) * (Height + 128) must stay below 2^28.
INSTANTIATE_TEST_SUITE_P(
    Table, H265SpsChecks,
    testing::Values(SpsCase{"Small", Sized(200, 120), true},
                    SpsCase{"LargestSquare", Sized(16255, 16255), true},
                    SpsCase{"PastTheSizeRule", Sized(16256, 16256), false},
                    SpsCase{"HugeWidth", Sized(uint64_t{1} << 40, 16), false},
                    SpsCase{"ZeroHeight", Sized(200, 0), false},
                    SpsCase{"UnseenVps", SpsWith([](H265SpsFields& f) { f.vpsId = 5; }), false},
                    SpsCase{"SpsId32", SpsWith([](H265SpsFields& f) { f.spsId = 32; }), false},
                    SpsCase{"ChromaFormat4", SpsWith([](H265SpsFields& f) { f.chromaFormat = 4; }), false},
                    SpsCase{"BitDepth11", SpsWith([](H265SpsFields& f) { f.bitDepthMinus8 = 3; }), false},
                    SpsCase{"CodingTreeBlock8", SpsWith([](H265SpsFields& f) { f.log2DiffMaxMinCb = 0; }), false},
                    SpsCase{"CodingTreeBlock128", SpsWith([](H265SpsFields& f) { f.log2DiffMaxMinCb = 4; }), false},
                    SpsCase{"CodingTreeBlock64", SpsWith([](H265SpsFields& f) { f.log2DiffMaxMinCb = 3; }), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Default fields give 16-sample coding tree blocks over 8-sample minimum coding blocks. ceil(200 /
// 16) = 13 by ceil(120 / 16) = 8 makes 104 blocks, and 200 / 8 = 25. The 4-sample transform and
// prediction units give 50, and TbMask 3 is 16 / 4 - 1.
TEST_F(H265ParameterSetTest, DerivesTheBlockGrid) {
  AddSets(Sized(200, 120), {});
  const TH265SPS* sps = parser.SPS(0);
  ASSERT_TRUE(sps->Parsed);
  EXPECT_EQ(sps->Log2CtbSize, 4);
  EXPECT_EQ(sps->CtbWidth, 13);
  EXPECT_EQ(sps->CtbHeight, 8);
  EXPECT_EQ(sps->CtbSize, 104);
  EXPECT_EQ(sps->MinCbWidth, 25);
  EXPECT_EQ(sps->MinTbWidth, 50);
  EXPECT_EQ(sps->MinPuWidth, 50);
  EXPECT_EQ(sps->TbMask, 3);
  EXPECT_EQ(sps->OutputWidth, 200);
  EXPECT_EQ(sps->TemporalLayers[0].MaxDecPicBuffering, 5);
}

struct PpsCase {
  const char* name;
  H265PpsFields pps;
  bool accepted;
};

// Without size lists the tiles are uniform. Lists give the first columns - 1 widths and rows - 1
// heights in blocks, and the last column or row takes the rest.
H265PpsFields Tiles(uint64_t columns, uint64_t rows, std::vector<uint64_t> widths = {},
                    std::vector<uint64_t> heights = {}) {
  H265PpsFields f;
  f.tiles = true;
  f.columns = columns;
  f.rows = rows;
  f.uniform = widths.empty() && heights.empty();
  f.widths = std::move(widths);
  f.heights = std::move(heights);
  return f;
}

H265PpsFields PpsWith(void (*change)(H265PpsFields&)) {
  H265PpsFields f;
  change(f);
  return f;
}

class H265PpsChecks : public H265ParameterSetTest, public testing::WithParamInterface<PpsCase> {};

// On a 200 x 120 picture of 16 x 16 blocks: 13 block columns, 8 block rows.
TEST_P(H265PpsChecks, AcceptOnlyWhatFitsThePicture) {
  AddSets(Sized(200, 120), GetParam().pps);
  // This looks in slot ppsId % 256, so PpsId256 checks that slot 0 stays empty.
  EXPECT_EQ(parser.PPS(int(GetParam().pps.ppsId % 256))->Parsed, GetParam().accepted);
}

// A first column of 12 leaves 1 of the 13 block columns for the second, while 13 leaves none; rows
// of 4 and 4 leave none of 8 for the third. A cb offset of 13 is refused and -12 accepted. QP
// delta depth 1 is the one step from 16-sample to 8-sample blocks.
INSTANTIATE_TEST_SUITE_P(
    Table, H265PpsChecks,
    testing::Values(PpsCase{"NoTiles", {}, true},
                    PpsCase{"OneTilePerBlock", Tiles(13, 8), true},
                    PpsCase{"MoreColumnsThanBlocks", Tiles(14, 1), false},
                    PpsCase{"MoreRowsThanBlocks", Tiles(1, 9), false},
                    PpsCase{"ColumnsAsWideAsThePicture", Tiles(2, 1, {12}), true},
                    PpsCase{"ColumnsWiderThanThePicture", Tiles(2, 1, {13}), false},
                    PpsCase{"RowsTallerThanThePicture", Tiles(1, 3, {}, {4, 4}), false},
                    PpsCase{"PpsId256", PpsWith([](H265PpsFields& f) { f.ppsId = 256; }), false},
                    PpsCase{"UnseenSps", PpsWith([](H265PpsFields& f) { f.spsId = 3; }), false},
                    PpsCase{"CbOffset13", PpsWith([](H265PpsFields& f) { f.cbQpOffset = 13; }), false},
                    PpsCase{"CbOffsetMinus12", PpsWith([](H265PpsFields& f) { f.cbQpOffset = -12; }), true},
                    PpsCase{"QpDeltaDepthPastTheBlockSizes",
                            PpsWith([](H265PpsFields& f) { f.diffCuQpDeltaDepth = 2; }), false},
                    PpsCase{"QpDeltaDepthWithin", PpsWith([](H265PpsFields& f) { f.diffCuQpDeltaDepth = 1; }), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The tile tables as clause 6.5.1 writes them, loop for loop.
struct ReferenceTiles {
  // The fields map raster scan to tile scan and back, plus the tile of each block indexed by
  // tile-scan address.
  std::vector<int32_t> rsToTs, tsToRs, tileId;
};

// Boundaries are running sums of the sizes. A block's tile-scan address counts the blocks of
// earlier tiles in its tile row and of all tile rows above, plus its place inside its tile. With
// widths {4, 4, 5} and heights {4, 4}, block 4 (x 4, y 0) lies in tile 1 and gets 4 * 4 = 16.
ReferenceTiles DeriveAsTheStandard(const std::vector<int32_t>& colWidth, const std::vector<int32_t>& rowHeight) {
  const int cols = int(colWidth.size()), rows = int(rowHeight.size());
  std::vector<int32_t> colBd(cols + 1, 0), rowBd(rows + 1, 0);
  for (int i = 0; i < cols; ++i) colBd[i + 1] = colBd[i] + colWidth[i];
  for (int j = 0; j < rows; ++j) rowBd[j + 1] = rowBd[j] + rowHeight[j];
  const int width = colBd[cols], size = colBd[cols] * rowBd[rows];
  ReferenceTiles r;
  r.rsToTs.resize(size);
  r.tsToRs.resize(size);
  r.tileId.resize(size);
  for (int rs = 0; rs < size; ++rs) {
    const int tbX = rs % width, tbY = rs / width;
    int tileX = 0, tileY = 0;
    for (int i = 0; i < cols; ++i) {
      // The loop keeps overwriting, so the last boundary at or before the block wins.
      if (tbX >= colBd[i]) tileX = i;
    }
    for (int j = 0; j < rows; ++j) {
      if (tbY >= rowBd[j]) tileY = j;
    }
    int v = 0;
    for (int i = 0; i < tileX; ++i) v += rowHeight[tileY] * colWidth[i];
    for (int j = 0; j < tileY; ++j) v += width * rowHeight[j];
    r.rsToTs[rs] = v + (tbY - rowBd[tileY]) * colWidth[tileX] + tbX - colBd[tileX];
  }
  for (int rs = 0; rs < size; ++rs) r.tsToRs[r.rsToTs[rs]] = rs;
  for (int j = 0, tile = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i, ++tile) {
      for (int y = rowBd[j]; y < rowBd[j + 1]; ++y) {
        for (int x = colBd[i]; x < colBd[i + 1]; ++x) r.tileId[r.rsToTs[y * width + x]] = tile;
      }
    }
  }
  return r;
}

TEST_F(H265ParameterSetTest, TileTablesFollowTheStandard) {
  struct Layout {
    H265PpsFields pps;
    std::vector<int32_t> widths, heights;
  };
  // Expected sizes are in blocks of the 13 x 8 grid. No tiles is one tile, uniform 3 x 2 splits 13
  // as 4, 4, 5, and explicit {2, 7} and {1, 1} leave 4 and 6 for the last column and row.
  const Layout layouts[] = {{{}, {13}, {8}},
                            {Tiles(3, 2), {4, 4, 5}, {4, 4}},
                            {Tiles(3, 3, {2, 7}, {1, 1}), {2, 7, 4}, {1, 1, 6}},
                            {Tiles(13, 8), std::vector<int32_t>(13, 1), std::vector<int32_t>(8, 1)}};
  for (const Layout& layout : layouts) {
    TH265Parser p;
    const Bytes stream = Concat({H265Vps(), H265Sps(Sized(200, 120)), H265Pps(layout.pps), H265Aud()});
    p.AddH265Data(stream.data(), int(stream.size()), true, TDateTime());
    const TH265PPS& pps = *p.PPS(0);
    ASSERT_TRUE(pps.Parsed);
    EXPECT_EQ(pps.ColumnWidth, layout.widths);
    EXPECT_EQ(pps.RowHeight, layout.heights);
    const ReferenceTiles expected = DeriveAsTheStandard(layout.widths, layout.heights);
    EXPECT_EQ(pps.CtbAddrRsToTs, expected.rsToTs);
    EXPECT_EQ(pps.CtbAddrTsToRs, expected.tsToRs);
    EXPECT_EQ(pps.TileId, expected.tileId);
    EXPECT_EQ(pps.TilePosRs.size(), layout.widths.size() * layout.heights.size());
    // The last tile starts at its row boundary times the 13 blocks of a row, plus its column
    // boundary.
    EXPECT_EQ(pps.TilePosRs.back(), (pps.RowBd[pps.NumTileRows - 1]) * 13 + pps.ColBd[pps.NumTileColumns - 1]);
  }
}

// One largest picture's tables fit the budget; a second PPS for it is refused until the
// first is replaced.
TEST_F(H265ParameterSetTest, TileTablesStayWithinTheBudget) {
  // 16-sample blocks give ceil(16255 / 16) = 1016 a side, 1032256 in all.
  H265SpsFields largest = Sized(16255, 16255);
  largest.log2DiffMaxMinCb = 1;
  H265PpsFields second;
  second.ppsId = 1;
  Add(Concat({H265Vps(), H265Sps(largest), H265Pps({}), H265Pps(second), H265Aud()}));
  EXPECT_TRUE(parser.PPS(0)->Parsed);
  EXPECT_FALSE(parser.PPS(1)->Parsed);
  // Sending PPS 0 again replaces it and is accepted.
  Add(Concat({H265Pps({}), H265Aud()}));
  EXPECT_TRUE(parser.PPS(0)->Parsed);
}

TEST_F(H265ParameterSetTest, ANewBlockGridDropsThePpsOfItsSps) {
  AddSets(Sized(200, 120), {});
  ASSERT_TRUE(parser.PPS(0)->Parsed);
  Add(Concat({H265Sps(Sized(200, 120)), H265Aud()}));  // the same grid again
  EXPECT_TRUE(parser.PPS(0)->Parsed);
  // A different grid drops PPS 0, whose tables were built for the old one, and the size follows
  // the new SPS.
  Add(Concat({H265Sps(Sized(400, 240)), H265Aud()}));
  EXPECT_FALSE(parser.PPS(0)->Parsed);
  EXPECT_EQ(parser.GetWidth(), 400);
}

// A slice the parser cannot place stops the walk; what follows it waits for the next call.
TEST_F(H265ParameterSetTest, AnUnplaceableSliceStopsTheWalk) {
  // The second SPS (id 1) after the slice shows whether the first call's walk got past the slice.
  const Bytes later = Concat({H265Sps({.spsId = 1, .width = 400, .height = 240}), H265Aud()});
  struct Case {
    const char* name;
    H265SliceFields slice;
    bool stops;
  };
  // 200 x 120 has 104 blocks, so addresses take 7 bits and 103 is the last. Slice type 3 and PPS
  // ids never sent or past 255 cannot be placed.
  const Case cases[] = {{"FirstSlice", {}, false},
                        {"UnknownPps", {.ppsId = 7}, true},
                        {"PpsIdPast255", {.ppsId = 300}, true},
                        {"LastAddress", {.nalType = 1, .first = false, .addressBits = 7, .address = 103}, false},
                        {"AddressPastThePicture", {.nalType = 1, .first = false, .addressBits = 7, .address = 104}, true},
                        {"SliceType3", {.sliceType = 3}, true}};
  for (const Case& c : cases) {
    TH265Parser p;
    const Bytes stream = Concat({H265Vps(), H265Sps(Sized(200, 120)), H265Pps({}), H265Slice(c.slice), later});
    p.AddH265Data(stream.data(), int(stream.size()), true, TDateTime());
    EXPECT_EQ(p.SPS(1)->Parsed, !c.stops) << c.name;
    // An empty call resumes the walk, which then reaches the second SPS in every case.
    p.AddH265Data(nullptr, 0, true, TDateTime());
    EXPECT_TRUE(p.SPS(1)->Parsed) << c.name;
    // CurrentPPS is set exactly when the slice names PPS 0, even where the walk stops at that
    // slice, as for AddressPastThePicture and SliceType3.
    EXPECT_EQ(p.CurrentPPS() != nullptr, c.slice.ppsId == 0) << c.name;
  }
}

// With false the frame is only buffered, giving no size and holding all its bytes until a call
// with true walks them. Reset drops the buffer and the current SPS.
TEST_F(H265ParserTest, UnparsedDataWaitsAndResetDropsIt) {
  const Bytes frame = KeyFrame(200, 120);
  ASSERT_FALSE(frame.empty());
  EXPECT_TRUE(parser.AddH265Data(frame.data(), int(frame.size()), false, TDateTime()));
  EXPECT_EQ(parser.GetWidth(), 0);
  EXPECT_EQ(parser.BufferedBytes(), int(frame.size()));
  Add(H265Aud());
  EXPECT_EQ(parser.GetWidth(), 200);
  parser.Reset();
  EXPECT_EQ(parser.BufferedBytes(), 0);
  EXPECT_EQ(parser.CurrentSPS(), nullptr);
  EXPECT_EQ(parser.GetWidth(), 200);  // the stored sets stay
}

}  // namespace
}  // namespace ostravix

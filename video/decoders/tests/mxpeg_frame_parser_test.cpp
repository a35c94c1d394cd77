/*
 * Checks TMxPEGSimpleFrameParser::ParseFrame against frames built with the MxPEG test builder. A
 * table of cases covers whether a picture is found at all, its frame type as the comment picks it,
 * and where the picture starts and ends inside the frame. Single tests then cover an 0xED audio
 * segment's place and length, input too short to walk, and a frame that holds two pictures.
 */
#include "video/decoders/mxpeg_frame_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/tests/mxpeg_frames.h"

namespace ostravix {
namespace {

using test::MxPEG;
using Bytes = std::vector<uint8_t>;

// One frame and the expected answer; frameType, frameStart and frameLen are checked only when
// parsed is true.
struct ParseCase {
  const char* name;
  Bytes frame;
  bool parsed;
  uint16_t frameType = 0;
  int32_t frameStart = 0;  // where the picture begins, when parsed
  // An end offset into the frame, not a length: the expected FrameLen is this end (or the frame's
  // size when -1) minus frameStart.
  int32_t frameLen = -1;   // -1: to the end of the frame
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Rows give name, frame, found, then type, start and end. For example, "bytes before the picture"
// expects FrameData at offset 3 and FrameLen of the size minus 3. "A lone FF at the end" expects
// the trailing 0xFF to be left outside the picture.
const ParseCase kCases[] = {
    {"key picture", MxPEG::KeyPicture(), true, 500},
    {"delta picture", MxPEG().Soi().Comment("MXM delta").Tables().Scan().Eoi().Bytes(), true, 501},
    {"no comment", MxPEG().Soi().Tables().Scan().Eoi().Bytes(), false},
    {"another comment", MxPEG().Soi().Comment("made by hand").Tables().Scan().Eoi().Bytes(), false},
    // The comment is read only with more than 10 bytes left from its marker.
    {"comment at the very end", MxPEG().Soi().Comment("MXM").Bytes(), false},
    {"APP0 and a restart interval", MxPEG().Soi().Segment(0xE0, "JFIF").Comment("MXM").Segment(0xDD, Bytes{0, 4}).Tables()
         .Scan().Eoi().Bytes(), true, 501},
    {"APP1 before the scan", MxPEG().Soi().Comment("MXM").Segment(0xE1, "Exif").Tables().Scan().Eoi().Bytes(), false},
    {"APP1 after the picture", MxPEG(MxPEG::KeyPicture()).Segment(0xE1, "Exif").Bytes(), false},
    {"bytes before the picture", MxPEG().Raw({1, 2, 3}).Soi().Comment("#:M1IMG").Tables().Scan().Eoi().Bytes(), true,
     500, 3},
    {"bytes after the picture", MxPEG(MxPEG::KeyPicture()).Raw({0, 1, 2}).Bytes(), true, 500, 0,
     int32_t(MxPEG::KeyPicture().size())},
    {"no start of image", MxPEG().Comment("MXM").Tables().Scan().Eoi().Bytes(), false},
    {"no end of image", MxPEG().Soi().Comment("MXM").Tables().Scan().Bytes(), false},
    {"segment length past the end", MxPEG().Soi().Comment("MXM").Raw({0xFF, 0xDB, 0x01, 0x00, 0x00}).Bytes(), false},
    {"segment length of 1", MxPEG().Soi().Comment("MXM").Raw({0xFF, 0xDB, 0x00, 0x01}).Tables().Scan().Eoi().Bytes(),
     false},
    {"fill byte as a marker", MxPEG().Soi().Raw({0xFF, 0xFF}).Comment("MXM").Tables().Scan().Eoi().Bytes(), false},
    {"end of image outside a scan", MxPEG().Soi().Comment("MXM").Eoi().Bytes(), false},
    {"a lone FF at the end", MxPEG(MxPEG::KeyPicture()).Raw({0xFF}).Bytes(), true, 500, 0,
     int32_t(MxPEG::KeyPicture().size())},
};

class ParseFrame : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseFrame, FollowsTheMarkers) {
  const ParseCase& c = GetParam();
  TMxPEGSimpleFrameData parsed;
  // ASSERT ends the case on a wrong found/not-found answer, so the field checks below never read a
  // result of the other kind.
  ASSERT_EQ(TMxPEGSimpleFrameParser::ParseFrame(c.frame.data(), int32_t(c.frame.size()), parsed), c.parsed);
  if (!c.parsed) return;
  EXPECT_EQ(parsed.FrameType, c.frameType);
  EXPECT_EQ(parsed.FrameData, c.frame.data() + c.frameStart);
  // For "bytes after the picture": end = KeyPicture size, start 0, so the three trailing bytes are
  // not counted.
  EXPECT_EQ(parsed.FrameLen, (c.frameLen < 0 ? int32_t(c.frame.size()) : c.frameLen) - c.frameStart);
  // No frame in the table holds an 0xED segment, so no audio is expected.
  EXPECT_EQ(parsed.AudioData, nullptr);
  EXPECT_EQ(parsed.AudioLen, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, ParseFrame, testing::ValuesIn(kCases));

// The audio bytes start after the 2-byte marker and the 2-byte length field; the field counts
// itself, so 14 audio bytes give 16.
TEST(MxPEGFrameParser, AnAudioSegmentIsFoundFourBytesAfterItsMarker) {
  const Bytes audio(14, 0xA5);
  const Bytes frame = MxPEG().Soi().Comment("MXM").Segment(0xED, audio).Tables().Scan().Eoi().Bytes();
  TMxPEGSimpleFrameData parsed;
  ASSERT_TRUE(TMxPEGSimpleFrameParser::ParseFrame(frame.data(), int32_t(frame.size()), parsed));
  // The marker sits after SOI's 2 bytes and the whole comment segment as the builder writes it.
  const int32_t marker = int32_t(2 + MxPEG().Comment("MXM").Bytes().size());
  ASSERT_EQ(frame[size_t(marker)], 0xFF);
  // Low byte of the big-endian length field: 14 audio bytes plus the field's own 2.
  ASSERT_EQ(frame[size_t(marker) + 3], 16);  // the length field
  EXPECT_EQ(parsed.AudioLen, 14);
  EXPECT_EQ(parsed.AudioData, frame.data() + marker + 4);
  EXPECT_EQ(parsed.FrameType, 501);
}

// A length field of 2 leaves no audio bytes, and the picture is still found.
TEST(MxPEGFrameParser, AnEmptyAudioSegmentHasNoBytes) {
  const Bytes frame = MxPEG().Soi().Comment("MXM").Segment(0xED, Bytes{}).Tables().Scan().Eoi().Bytes();
  TMxPEGSimpleFrameData parsed;
  ASSERT_TRUE(TMxPEGSimpleFrameParser::ParseFrame(frame.data(), int32_t(frame.size()), parsed));
  EXPECT_EQ(parsed.AudioLen, 0);
}

// Null data, or fewer than 2 bytes, gives false without touching parsed; the preset 77 shows it
// was left alone.
TEST(MxPEGFrameParser, TooLittleDataIsNoFrame) {
  const Bytes soi = {0xFF, 0xD8};
  TMxPEGSimpleFrameData parsed;
  parsed.FrameType = 77;
  EXPECT_FALSE(TMxPEGSimpleFrameParser::ParseFrame(nullptr, 100, parsed));
  EXPECT_FALSE(TMxPEGSimpleFrameParser::ParseFrame(soi.data(), 1, parsed));
  EXPECT_FALSE(TMxPEGSimpleFrameParser::ParseFrame(soi.data(), 0, parsed));
  EXPECT_EQ(parsed.FrameType, 77);  // left alone
  // Two bytes are enough to start a walk, which clears the result fields before it fails on the
  // missing EOI.
  EXPECT_FALSE(TMxPEGSimpleFrameParser::ParseFrame(soi.data(), 2, parsed));
  EXPECT_EQ(parsed.FrameType, 0);  // cleared by a walk
}

// The later picture wins: FrameData starts right after the first picture, and the type comes from
// the second picture's "MXM" comment.
TEST(MxPEGFrameParser, ASecondPictureInTheFrameIsTheOneFound) {
  const Bytes first = MxPEG::KeyPicture();
  const Bytes frame = MxPEG(first).Soi().Comment("MXM").Tables().Scan().Eoi().Bytes();
  TMxPEGSimpleFrameData parsed;
  ASSERT_TRUE(TMxPEGSimpleFrameParser::ParseFrame(frame.data(), int32_t(frame.size()), parsed));
  EXPECT_EQ(parsed.FrameData, frame.data() + first.size());
  EXPECT_EQ(parsed.FrameLen, int32_t(frame.size() - first.size()));
  EXPECT_EQ(parsed.FrameType, 501);
}

}  // namespace
}  // namespace ostravix

/*
 * Tests the timeline block encoder and decoder. Hand-written bytes pin the exact layout, with and
 * without compression. Further tests check the position numbering, round trips, and damaged
 * entries that empty only their own position. They also check counts refused before any
 * allocation, data that does not inflate, and the class rules of Assign.
 */
#include "model/playback/playback_timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/compression.h"
#include "core/base/exceptions.h"
#include "core/serialization/comm_params.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

std::unique_ptr<TPlaybackTimelineData> Recording(TMediaKind kind, int32_t frameType, double start, double end) {
  auto item = std::make_unique<TPlaybackTimelineRecordingData>();
  item->MediaKind = kind;
  item->FrameType = frameType;
  item->StartTime = TDateTime(start);
  item->EndTime = TDateTime(end);
  return item;
}

// This gives nullptr for an empty position and for a base item alike.
const TPlaybackTimelineRecordingData* AsRecording(const std::unique_ptr<TPlaybackTimelineData>& item) {
  return dynamic_cast<const TPlaybackTimelineRecordingData*>(item.get());
}

// A recording entry written from the wire layout; which keys it has is up to the caller.
WireBlock RecordingBlock(int32_t type = 1) {
  return WireBlock().Integer("TP", type).Integer("MK", 0).Integer("FT", 1).DateTime("ST", 1.0);
}

TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

TEST(PlaybackTimelineTest, OneAudioRecordingIsByteExact) {
  TPlaybackTimelineDataList data;
  data.push_back(Recording(mkAudio, 2, 0.5, 1.0));
  // Each parameter is written as a name-length byte, the name, a type byte, a four-byte length and
  // then the value. The recording is nested as Bytes under "REC1".
  const TBytes expected = WireBytes(R"(01 02 00 00 00
      02 "CO" 01 04 00 00 00 01 00 00 00
      04 "REC1" 09 49 00 00 00
        01 05 00 00 00
        02 "TP" 01 04 00 00 00 01 00 00 00
        02 "MK" 01 04 00 00 00 01 00 00 00
        02 "FT" 01 04 00 00 00 02 00 00 00
        02 "ST" 05 08 00 00 00 00 00 00 00 00 00 E0 3F
        02 "ET" 05 08 00 00 00 00 00 00 00 00 00 F0 3F)");
  // Checking the size first catches a mistake in the hand-written string itself before the encoder
  // is blamed.
  ASSERT_EQ(expected.size(), 100u);
  EXPECT_EQ(EncodeTimelineDataList(data, false), expected);
  EXPECT_EQ(DecompressBytes(EncodeTimelineDataList(data, true)), expected);
}

// The base item and the nullptr each use up a number, 2 and 3, without writing an entry, so "CO"
// is 4 while only REC1 and REC4 exist.
TEST(PlaybackTimelineTest, EntriesAreNumberedByPositionFromOne) {
  TPlaybackTimelineDataList data;
  data.push_back(Recording(mkVideo, 1, 1.0, 2.0));
  data.push_back(std::make_unique<TPlaybackTimelineData>());
  data.push_back(nullptr);
  data.push_back(Recording(mkMetadata, 3, 3.0, 4.0));
  TCommParams block = Block(EncodeTimelineDataList(data, false));
  EXPECT_EQ(block.ReadIntegerParam("CO"), 4);
  EXPECT_TRUE(block.ParamExists("REC1"));
  EXPECT_FALSE(block.ParamExists("REC2"));
  EXPECT_FALSE(block.ParamExists("REC3"));
  EXPECT_TRUE(block.ParamExists("REC4"));
  EXPECT_FALSE(block.ParamExists("REC0"));
}

TEST(PlaybackTimelineTest, ThreeRecordingsRoundTrip) {
  TPlaybackTimelineDataList data;
  data.push_back(Recording(mkVideo, 1, 1.0, 2.0));
  data.push_back(Recording(mkAudio, 100, 2.0, 3.0));
  data.push_back(Recording(mkMetadata, 500, 3.0, 4.5));
  const TBytes bytes = EncodeTimelineDataList(data, true);
  TCommParams block = Block(DecompressBytes(bytes));
  EXPECT_EQ(block.ReadIntegerParam("CO"), 3);
  // Four parameters means "CO" plus the three entries, so the decoder's count check passes with 3
  // ≤ 4.
  EXPECT_EQ(block.GetCount(), 4);

  TPlaybackTimelineDataList read;
  ASSERT_TRUE(DecodeTimelineDataList(bytes, read, true));
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto* want = AsRecording(data[i]);
    const auto* got = AsRecording(read[i]);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->MediaKind, want->MediaKind);
    EXPECT_EQ(got->FrameType, want->FrameType);
    EXPECT_EQ(got->StartTime, want->StartTime);
    EXPECT_EQ(got->EndTime, want->EndTime);
  }
}

// The decode answers false because position 2 is not a recording. Re-encoding still gives the same
// bytes, because nullptr and a base item both write nothing.
TEST(PlaybackTimelineTest, ABaseItemInTheMiddleDecodesAsAnEmptyPosition) {
  TPlaybackTimelineDataList data;
  data.push_back(Recording(mkVideo, 1, 1.0, 2.0));
  data.push_back(std::make_unique<TPlaybackTimelineData>());
  data.push_back(Recording(mkAudio, 2, 3.0, 4.0));
  const TBytes bytes = EncodeTimelineDataList(data, true);

  TPlaybackTimelineDataList read;
  EXPECT_FALSE(DecodeTimelineDataList(bytes, read, true));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_NE(AsRecording(read[0]), nullptr);
  EXPECT_EQ(read[1], nullptr);
  ASSERT_NE(AsRecording(read[2]), nullptr);
  EXPECT_EQ(AsRecording(read[2])->FrameType, 2);

  // What was read goes out again with the same count and numbering.
  EXPECT_EQ(EncodeTimelineDataList(read, true), bytes);
}

// Every kind of damage, whether a wrong TP, a missing or mistyped ET, a missing TP, no bytes or
// unparsable bytes, must leave positions 1 and 3 decoded.
TEST(PlaybackTimelineTest, EachDamagedEntryEmptiesOnlyItsPosition) {
  const struct {
    const char* name;
    TBytes entry;
  } cases[] = {
      {"TP 2", RecordingBlock(2).DateTime("ET", 2.0).Build()},
      {"no ET", RecordingBlock().Build()},
      {"ET as Double", RecordingBlock().Double("ET", 2.0).Build()},
      {"no TP", WireBlock().Integer("MK", 0).Integer("FT", 1).DateTime("ST", 1.0).DateTime("ET", 2.0).Build()},
      {"empty bytes", TBytes{}},
      {"not a block", TBytes{7, 7, 7}},
  };
  const TBytes good = RecordingBlock().DateTime("ET", 2.0).Build();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBytes block =
        WireBlock().Integer("CO", 3).Bytes("REC1", good).Bytes("REC2", c.entry).Bytes("REC3", good).Build();
    TPlaybackTimelineDataList read;
    read.push_back(Recording(mkVideo, 9, 9.0, 9.0));  // freed by the decode
    EXPECT_FALSE(DecodeTimelineDataList(block, read, false));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_NE(AsRecording(read[0]), nullptr);
    EXPECT_EQ(read[1], nullptr);
    EXPECT_NE(AsRecording(read[2]), nullptr);
  }
}

// Even an empty array is compressed when asked, and it inflates to a block holding only "CO" 0.
TEST(PlaybackTimelineTest, AnEmptyArrayStillTravelsCompressed) {
  const TBytes bytes = EncodeTimelineDataList({}, true);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(DecompressBytes(bytes), WireBytes(R"(01 01 00 00 00 02 "CO" 01 04 00 00 00 00 00 00 00)"));
}

// -1 is below zero, and 2 and 2000000000 are above the single parameter of the block. Each must be
// refused with the list emptied, so a huge count never sizes the list.
TEST(PlaybackTimelineTest, CountsOutsideTheBlockAreRefusedBeforeAllocating) {
  for (int32_t count : {-1, 2, 2000000000}) {
    SCOPED_TRACE(count);
    const TBytes block = WireBlock().Integer("CO", count).Build();
    TPlaybackTimelineDataList read;
    read.push_back(Recording(mkVideo, 1, 1.0, 2.0));
    EXPECT_FALSE(DecodeTimelineDataList(block, read, false));
    EXPECT_TRUE(read.empty());
  }
}

// Empty bytes, junk and an uncompressed block all fail to inflate. Each reads as a block without
// "CO", that is a count of 0, which answers true with an empty list.
TEST(PlaybackTimelineTest, DataThatDoesNotInflateIsAnEmptyTimeline) {
  for (const TBytes& bytes : {TBytes{}, TBytes{1, 2, 3}, EncodeTimelineDataList({}, false)}) {
    TPlaybackTimelineDataList read;
    read.push_back(Recording(mkVideo, 1, 1.0, 2.0));
    EXPECT_TRUE(DecodeTimelineDataList(bytes, read, true));
    EXPECT_TRUE(read.empty());
  }
}

// Assign from a base item throws before copying anything, so FrameType stays 7. The base Assign
// accepts a recording and does nothing.
TEST(PlaybackTimelineTest, AssignCopiesOnlyBetweenRecordings) {
  TPlaybackTimelineRecordingData target;
  const auto source = Recording(mkAudio, 7, 1.5, 2.5);
  target.Assign(*source);
  EXPECT_EQ(target.MediaKind, mkAudio);
  EXPECT_EQ(target.FrameType, 7);
  EXPECT_EQ(target.StartTime, TDateTime(1.5));
  EXPECT_EQ(target.EndTime, TDateTime(2.5));

  const TPlaybackTimelineData base;
  try {
    target.Assign(base);
    ADD_FAILURE() << "a base item was assigned to a recording";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Unsupported data class");
  }
  EXPECT_EQ(target.FrameType, 7);

  TPlaybackTimelineData plain;
  EXPECT_NO_THROW(plain.Assign(*source));
}

}  // namespace
}  // namespace ostravix

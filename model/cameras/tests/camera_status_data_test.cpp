/*
 * Tests the camera status record's wire form. SampleStatus fills every field, and the tests check
 * four things: the keys Serialize writes and their types, a full round trip, that a bad block
 * still reads successfully as a default record, and that an out-of-range ordinal is kept. A last
 * test checks that the list writes its count under "CO" and each item's own block as Bytes.
 */
#include "model/cameras/camera_status_data.h"

#include <gtest/gtest.h>

#include "model/cameras/tests/camera_blocks.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The values are chosen to exercise widths and signs. ActiveTime (1<<40), RecordedVideoFrames
// (5000000000) and the 64-bit sizes do not fit in 32 bits, so a field written as Integer instead
// of Int64 would lose them; InactiveTime -3 checks the sign, and the non-ASCII name checks string
// encoding.
TCameraStatusData SampleStatus() {
  TCameraStatusData s;
  s.Name = "Câmera 1";
  s.Description = "hall";
  s.Activated = true;
  s.Working = false;
  s.Model = "M";
  s.Address = "10.0.0.9";
  s.ActiveTime = 1LL << 40;
  s.InactiveTime = -3;
  s.ConfiguredToRecord = true;
  s.WrittingToDisk = true;
  s.RecordedVideoFrames = 5000000000LL;
  s.RecordedAudioFrames = 7;
  s.VideoFPS = 30;
  s.TotalBPS = 1000;
  s.RecordedBPS = 900;
  s.Connections = {1, 2, 3};
  s.RecordingScheduling = roEventMotion;
  s.IOScheduling = toAtivo;
  // Each entry becomes its own String key, "IOP0" to "IOP2", rather than one list value.
  s.IOPortStates = {"in:1", "out:0", "v:2"};
  s.DeviceEventsStatus = "des";
  s.EdgeRecordingEngineStatus = "ers";
  s.EdgeRecordingMergerStatus = "ems";
  s.EdgeRecordingDownloadQueue = {9};
  s.RecordedBytes = 1LL << 45;
  s.RecordingDays = 12.5f;
  s.RecordingDaysEstimated = 40.25f;
  s.RecordingLimit = 60;
  s.UsedDiskSpace = 1LL << 50;
  s.RecordingBuffer = 4;
  return s;
}

TEST(CameraStatusDataTest, KeysTravelInTheirOrderAndTypes) {
  // The keys must come in exactly this order, the order Serialize writes them. Connections and
  // EdgeRecordingDownloadQueue travel as Bytes, and the scheduling enums as Integer ordinals.
  const KeyList expected = {
      {"NA", ptString},   {"DE", ptString},   {"AC", ptBoolean},  {"WO", ptBoolean},  {"MO", ptString},
      {"IP", ptString},   {"AT", ptInt64},    {"IT", ptInt64},    {"CR", ptBoolean},  {"WD", ptBoolean},
      {"RVF", ptInt64},   {"RAF", ptInt64},   {"FPS", ptInteger}, {"BPS", ptInteger}, {"RBS", ptInteger},
      {"CN", ptBytes},    {"RS", ptInteger},  {"IOS", ptInteger}, {"IOP0", ptString}, {"IOP1", ptString},
      {"IOP2", ptString}, {"DES", ptString},  {"ERS", ptString},  {"EMS", ptString},  {"EDQ", ptBytes},
      {"RB", ptInt64},    {"RD", ptSingle},   {"RE", ptSingle},   {"RL", ptInteger},  {"US", ptInt64},
      {"BS", ptInteger},
  };
  const TBytes bytes = SampleStatus().Serialize();
  EXPECT_EQ(KeysOf(bytes), expected);

  TCommParams block = ParseCameraBlock(bytes);
  EXPECT_EQ(block.ReadStringParam("IOP0"), "in:1");
  EXPECT_EQ(block.ReadStringParam("IOP1"), "out:0");
  EXPECT_EQ(block.ReadStringParam("IOP2"), "v:2");
  // roEventMotion travels as its ordinal, which reads back as 4.
  EXPECT_EQ(block.ReadIntegerParam("RS"), 4);
  EXPECT_EQ(block.ReadSingleParam("RE"), 40.25f);
}

TEST(CameraStatusDataTest, RoundTrip) {
  const TCameraStatusData sent = SampleStatus();
  TCameraStatusData received;
  ASSERT_TRUE(received.Deserialize(sent.Serialize()));
  EXPECT_EQ(received, sent);
}

// Deserialize returns true for all three cases, even for two bytes that form no block. A key of
// the wrong type (AT as Integer, RD as Double, AC as String) reads as zero, just like a missing
// key.
TEST(CameraStatusDataTest, MissingOrMistypedKeysReadAsZeroAndTheReadSucceeds) {
  struct Case {
    const char* name;
    TBytes block;
  };
  const Case cases[] = {
      {"an empty block", {}},
      {"bytes that are no block", {1, 2}},
      {"keys of other types", WireBlock().Integer("AT", 5).Double("RD", 2).String("AC", "True").Build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a filled record shows that every field is overwritten, not left as it was.
    TCameraStatusData status = SampleStatus();
    EXPECT_TRUE(status.Deserialize(c.block));
    EXPECT_EQ(status, TCameraStatusData{});
  }
}

// An RS of 9 has no named value but is kept and written back as 9. An IOS of 0x101 comes back as
// toAtivo instead, so the two ordinals are not read the same way.
TEST(CameraStatusDataTest, UnknownOrdinalIsKept) {
  TCameraStatusData status;
  ASSERT_TRUE(status.Deserialize(WireBlock().Integer("RS", 9).Integer("IOS", 0x101).Build()));
  EXPECT_EQ(static_cast<int>(status.RecordingScheduling), 9);
  EXPECT_EQ(status.IOScheduling, toAtivo);
  EXPECT_EQ(ParseCameraBlock(status.Serialize()).ReadIntegerParam("RS"), 9);
}

// "REC0" holds exactly the first item's Serialize bytes. A default item also survives the list
// round trip.
TEST(CameraStatusDataTest, ListItemsAreTheStatusBlocks) {
  TCameraStatusDataList list;
  list.Add(SampleStatus());
  list.Add(TCameraStatusData{});
  TCommParams block = ParseCameraBlock(list.Serialize());
  EXPECT_EQ(block.ReadIntegerParam("CO"), 2);
  EXPECT_EQ(block.ReadBytesParam("REC0"), SampleStatus().Serialize());

  TCameraStatusDataList received;
  ASSERT_TRUE(received.Deserialize(list.Serialize()));
  ASSERT_EQ(received.Count(), 2);
  EXPECT_EQ(received[0], SampleStatus());
  EXPECT_EQ(received[1], TCameraStatusData{});
}

}  // namespace
}  // namespace ostravix

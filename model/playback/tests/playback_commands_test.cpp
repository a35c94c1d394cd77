/*
 * Tests the playback command classes against blocks written by hand from their wire layouts.
 * AllCommands pairs each of seventeen classes with a command filled through MakeCommand and the
 * exact block it must produce. ExpectCommandsTravelExactly runs those pairs against the registry
 * that RunCommandRegistrations fills inside a ScopedCommandRegistry. The other tests pin the field
 * layouts and check which absent or mistyped values make LoadParams fail for the timeline and
 * export commands. They also check that an absent archive loads as an empty list.
 */
#include "model/playback/playback_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Each value here matches SessionBlock field by field, so a change to one needs the same change to
// the other. The enum fields mkAudio and psColdStorage travel as their names, as Strings.
TPlaybackSessionData SampleSession() {
  TPlaybackSessionData data;
  data.ID = "s-1";
  data.Camera = "Entrada";
  data.MediaKind = mkAudio;
  // The braces follow the pinned TPlaybackTimePeriod layout: SecondsAgo 0, then the date and the
  // time of day of each end, stored as separate Doubles.
  data.TimePeriod = {0, TDateTime(45000.0), TDateTime(0.25), TDateTime(45001.0), TDateTime(0.75)};
  data.SourceStorage = psColdStorage;
  return data;
}

// The aggregate order is Data, RecordCount, FirstTimestamp, LastTimestamp, the same as InfoBlock
// and the layout pinned below.
TPlaybackSessionInfo SampleInfo() { return {SampleSession(), 1200, TDateTime(45000.25), TDateTime(45000.75)}; }

// FrameNum 123456789012 is above the 32-bit range, so the block must carry it as Int64. The true
// Watermark travels as the String "True".
TPlaybackMetadata SampleMetadata() { return {123456789012LL, true, 10, TDateTime(45000.5), 30, TDateTime(45000.4), TDateTime(45000.6)}; }

// The nested blocks, written from the wire layouts.
TBytes SessionBlock() {
  // Enums are written as their names. The time period is a nested block carried as Bytes, not
  // flattened into this one.
  return WireBlock()
      .String("ID", "s-1")
      .String("Camera", "Entrada")
      .String("MediaKind", "mkAudio")
      .Bytes("TimePeriod", WireBlock()
                               .Integer("SecondsAgo", 0)
                               .Double("InitialDate", 45000.0)
                               .Double("InitialTime", 0.25)
                               .Double("FinalDate", 45001.0)
                               .Double("FinalTime", 0.75)
                               .Build())
      .String("SourceStorage", "psColdStorage")
      .Build();
}

// The session goes in as the Bytes of SessionBlock under "Data", with the count and the two
// timestamps after it.
TBytes InfoBlock() {
  return WireBlock()
      .Bytes("Data", SessionBlock())
      .Integer("RecordCount", 1200)
      .Double("FirstTimestamp", 45000.25)
      .Double("LastTimestamp", 45000.75)
      .Build();
}

// The field order and types are those pinned for TPlaybackMetadata in FieldListLayoutsArePinned.
TBytes MetadataBlock() {
  return WireBlock()
      .Int64("FrameNum", 123456789012LL)
      .String("Watermark", "True")
      .Integer("FrameType", 10)
      .Double("Timestamp", 45000.5)
      .Integer("FPS", 30)
      .Double("PriorTimestamp", 45000.4)
      .Double("NextTimestamp", 45000.6)
      .Build();
}

// A string list travels as "Count" followed by "Item0", "Item1", and so on. The second name holds
// a non-ASCII character, so it must come back byte for byte.
TBytes CamerasBlock() { return WireBlock().Integer("Count", 2).String("Item0", "Entrada").String("Item1", "Pátio").Build(); }

// 2^40 is 1099511627776, beyond any 32-bit Integer, so ExportSize can only load from an Int64.
// LoadNeedsRangePathSizeAndCameras shows that an Integer is refused.
constexpr int64_t kExportSize = int64_t{1} << 40;

// Export start and export end share these four fields, and they are filled the same way that
// ExportBlock writes them.
void FillExport(TPlaybackExportCommand& c) {
  c.Cameras.Strings = {"Entrada", "Pátio"};
  c.RangeStart = TDateTime(45000.0);
  c.RangeEnd = TDateTime(45000.5);
  c.ExportPath = "/exports/a";
}

// This returns the builder before Build, so the export end case and the load cases can append
// ExportSize or leave it out.
WireBlock ExportBlock() {
  return WireBlock()
      .Bytes("Cameras", CamerasBlock())
      .DateTime("RangeStart", 45000.0)
      .DateTime("RangeEnd", 45000.5)
      .String("ExportPath", "/exports/a");
}

// Each archived date is a block of its own with a single DateTime "Data".
TBytes DateBlock(double day) { return WireBlock().DateTime("Data", day).Build(); }

// Each case holds a class name, a command filled by MakeCommand, and the block that command must
// save to byte for byte.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandPlaybackOpenSession",
       MakeCommand<TCommCommandPlaybackOpenSession>([](auto& c) { c.SessionData = SampleSession(); }),
       WireBlock().Bytes("SessionData", SessionBlock()).Build()},
      {"TCommCommandPlaybackSessionOpened",
       MakeCommand<TCommCommandPlaybackSessionOpened>([](auto& c) { c.SessionInfo = SampleInfo(); }),
       WireBlock().Bytes("SessionInfo", InfoBlock()).Build()},
      {"TCommCommandPlaybackCloseSession", MakeCommand<TCommCommandPlaybackCloseSession>(), WireBlock().Build()},
      {"TCommCommandPlaybackExtendSession", MakeCommand<TCommCommandPlaybackExtendSession>([](auto& c) {
         // ExtendToMax goes out as the String "True", and FinalTimestamp as a Double rather than a
         // DateTime.
         c.ExtendToMax = true;
         c.FinalTimestamp = TDateTime(45002.0);
       }),
       WireBlock().String("ExtendToMax", "True").Double("FinalTimestamp", 45002.0).Build()},
      {"TCommCommandPlaybackSessionUpdated",
       MakeCommand<TCommCommandPlaybackSessionUpdated>([](auto& c) { c.SessionInfo = SampleInfo(); }),
       WireBlock().Bytes("SessionInfo", InfoBlock()).Build()},
      {"TCommCommandPlaybackSessionMessage", MakeCommand<TCommCommandPlaybackSessionMessage>([](auto& c) {
         // pmWarning travels as its name, like the other enums of the session commands.
         c.MsgType = pmWarning;
         c.Msg = "disco lento";
       }),
       WireBlock().String("MsgType", "pmWarning").String("Msg", "disco lento").Build()},
      {"TCommCommandPlaybackGetFrame", MakeCommand<TCommCommandPlaybackGetFrame>([](auto& c) {
         c.RequestID = 7;
         // 5000000000 is above the 32-bit range, so FrameIndex must be an Int64.
         c.FrameIndex = 5000000000LL;
         c.MetadataOnly = true;
       }),
       WireBlock().Integer("RequestID", 7).Int64("FrameIndex", 5000000000LL).String("MetadataOnly", "True").Build()},
      {"TCommCommandPlaybackFrame", MakeCommand<TCommCommandPlaybackFrame>([](auto& c) {
         // The expected block still carries MetadataOnly "False" although it is never set, so a
         // default value is written too.
         c.ErrorCode = peDecryptionError;
         c.Metadata = SampleMetadata();
         c.Data = {0xFF, 0xD8, 0xFF};
         c.RequestID = 7;
         c.FrameIndex = 42;
       }),
       WireBlock()
           .String("ErrorCode", "peDecryptionError")
           .Bytes("Metadata", MetadataBlock())
           .Bytes("Data", {0xFF, 0xD8, 0xFF})
           .Integer("RequestID", 7)
           .Int64("FrameIndex", 42)
           .String("MetadataOnly", "False")
           .Build()},
      {"TCommCommandPlaybackGetTimelineData", MakeCommand<TCommCommandPlaybackGetTimelineData>([](auto& c) {
         c.Operation = tdoContinue;
         c.IdentifyFrameType = true;
       }),
       WireBlock().String("Operation", "tdoContinue").String("IdentifyFrameType", "True").Build()},
      {"TCommCommandPlaybackTimelineData", MakeCommand<TCommCommandPlaybackTimelineData>([](auto& c) {
         // Unlike the other commands, the timeline answer sends ErrorCode and ResponseType as
         // Integer ordinals, 2 and 1 here, not as names.
         c.ErrorCode = peErrorReadingFrame;
         c.ResponseType = tdrContainsProgress;
         auto item = std::make_unique<TPlaybackTimelineRecordingData>();
         item->MediaKind = mkAudio;
         item->FrameType = 2;
         item->StartTime = TDateTime(0.5);
         item->EndTime = TDateTime(1.0);
         // One recording becomes a compressed timeline block with "CO" 1 and a single entry
         // "REC1", since entries are numbered from one. The entry has "MK" 1 for mkAudio.
         c.Data.push_back(std::move(item));
         // Progress is written after Data in the expected block, and the block has to match in
         // that order.
         c.Progress = 55;
       }),
       WireBlock()
           .Integer("ErrorCode", 2)
           .Integer("ResponseType", 1)
           .Bytes("Data", CompressBytes(WireBlock()
                                            .Integer("CO", 1)
                                            .Bytes("REC1", WireBlock()
                                                               .Integer("TP", 1)
                                                               .Integer("MK", 1)
                                                               .Integer("FT", 2)
                                                               .DateTime("ST", 0.5)
                                                               .DateTime("ET", 1.0)
                                                               .Build())
                                            .Build()))
           .Integer("Progress", 55)
           .Build()},
      {"TCommCommandPlaybackGetSnapshot", MakeCommand<TCommCommandPlaybackGetSnapshot>([](auto& c) {
         c.RequestID = 3;
         c.Timestamp = TDateTime(45000.5);
         c.Width = 640;
         c.Height = 480;
       }),
       WireBlock().Integer("RequestID", 3).Double("Timestamp", 45000.5).Integer("Width", 640).Integer("Height", 480).Build()},
      {"TCommCommandPlaybackSnapshot", MakeCommand<TCommCommandPlaybackSnapshot>([](auto& c) {
         c.ErrorCode = srSnapshotNotFound;
         c.RequestID = 3;
         c.Timestamp = TDateTime(45000.5);
         c.JPEGSnapshot = {0xFF, 0xD8};
       }),
       WireBlock()
           .String("ErrorCode", "srSnapshotNotFound")
           .Integer("RequestID", 3)
           .Double("Timestamp", 45000.5)
           .Bytes("JPEGSnapshot", {0xFF, 0xD8})
           .Build()},
      {"TCommCommandPlaybackClearPendingSnapshots", MakeCommand<TCommCommandPlaybackClearPendingSnapshots>(),
       WireBlock().Build()},
      {"TCommCommandPlaybackExportStart",
       MakeCommand<TCommCommandPlaybackExportStart>([](auto& c) { FillExport(c); }), ExportBlock().Build()},
      {"TCommCommandPlaybackExportEnd", MakeCommand<TCommCommandPlaybackExportEnd>([](auto& c) {
         FillExport(c);
         c.ExportSize = kExportSize;
       }),
       ExportBlock().Int64("ExportSize", kExportSize).Build()},
      {"TCommCommandPlaybackGetArchivedRecords",
       MakeCommand<TCommCommandPlaybackGetArchivedRecords>([](auto& c) { c.Camera = "Entrada"; }),
       WireBlock().String("Camera", "Entrada").Build()},
      {"TCommCommandPlaybackArchivedRecords", MakeCommand<TCommCommandPlaybackArchivedRecords>([](auto& c) {
         // The archive is numbered from "REC0", unlike the timeline, whose first entry is "REC1".
         c.Camera = "Entrada";
         c.Archive.Add(TDateTime(45000.0));
         c.Archive.Add(TDateTime(45001.0));
       }),
       WireBlock()
           .String("Camera", "Entrada")
           .Bytes("Archive",
                  WireBlock().Integer("CO", 2).Bytes("REC0", DateBlock(45000.0)).Bytes("REC1", DateBlock(45001.0)).Build())
           .Build()},
  };
}

// A hand-written block that fails to parse is reported as a test failure. The params are still
// returned, so the test can go on.
TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

// The full registration set is loaded, so each case is created by its class name from the
// registry, not through the sample object.
TEST(PlaybackCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 17u);
}

// Registering the same module twice raises ECommandAlreadyRegistered. The count of 17 equals the
// number of entries in AllCommands.
TEST(PlaybackCommandsTest, RegistersSeventeenClassesOnce) {
  ScopedCommandRegistry registry;
  RegisterPlaybackLibraryCommands();
  EXPECT_EQ(CommandMapping()->Count(), 17);
  EXPECT_THROW(RegisterPlaybackLibraryCommands(), ECommandAlreadyRegistered);
}

// Each layout is "name:type" in field order, so a reordered or retyped field breaks both these
// strings and the blocks above.
TEST(PlaybackRecordsTest, FieldListLayoutsArePinned) {
  EXPECT_EQ(FieldWireLayout<TCommCommandPlaybackFrame>(),
            "ErrorCode:String Metadata:Bytes Data:Bytes RequestID:Integer FrameIndex:Int64 MetadataOnly:String");
  EXPECT_EQ(FieldWireLayout<TPlaybackTimePeriod>(),
            "SecondsAgo:Integer InitialDate:Double InitialTime:Double FinalDate:Double FinalTime:Double");
  EXPECT_EQ(FieldWireLayout<TPlaybackSessionData>(),
            "ID:String Camera:String MediaKind:String TimePeriod:Bytes SourceStorage:String");
  EXPECT_EQ(FieldWireLayout<TPlaybackSessionInfo>(),
            "Data:Bytes RecordCount:Integer FirstTimestamp:Double LastTimestamp:Double");
  EXPECT_EQ(FieldWireLayout<TPlaybackMetadata>(),
            "FrameNum:Int64 Watermark:String FrameType:Integer Timestamp:Double FPS:Integer PriorTimestamp:Double "
            "NextTimestamp:Double");
  EXPECT_EQ(FieldWireLayout<TPlaybackSnapshotResponse>(), "Camera:String Snapshot:Bytes Result:String");
}

// Data is optional, while ErrorCode, ResponseType and Progress are required Integers, and an
// ErrorCode sent by name is refused. twoMissing fails because "CO" 2 is above the one parameter
// its block holds.
TEST(PlaybackTimelineDataTest, RequiredIntegersAndTheTimelinesResult) {
  const TBytes emptyTimeline = CompressBytes(WireBlock().Integer("CO", 0).Build());
  const TBytes twoMissing = CompressBytes(WireBlock().Integer("CO", 2).Build());
  const struct {
    const char* name;
    TBytes block;
    bool loads;
  } cases[] = {
      {"complete", WireBlock().Integer("ErrorCode", 1).Integer("ResponseType", 2).Bytes("Data", emptyTimeline).Integer("Progress", 9).Build(), true},
      {"no Data", WireBlock().Integer("ErrorCode", 1).Integer("ResponseType", 2).Integer("Progress", 9).Build(), true},
      {"no Progress", WireBlock().Integer("ErrorCode", 1).Integer("ResponseType", 2).Bytes("Data", emptyTimeline).Build(), false},
      {"ErrorCode as a String", WireBlock().String("ErrorCode", "peNone").Integer("ResponseType", 2).Integer("Progress", 9).Build(), false},
      {"no ResponseType", WireBlock().Integer("ErrorCode", 1).Integer("Progress", 9).Build(), false},
      {"timeline short of entries", WireBlock().Integer("ErrorCode", 1).Integer("ResponseType", 2).Bytes("Data", twoMissing).Integer("Progress", 9).Build(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommParams params = Block(c.block);
    TCommCommandPlaybackTimelineData command;
    EXPECT_EQ(command.LoadParams(params), c.loads);
  }
}

// ExportSize must be present and an Int64, Cameras must be present, and RangeStart must be a
// DateTime, so a Double of equal value is refused.
TEST(PlaybackExportTest, LoadNeedsRangePathSizeAndCameras) {
  const struct {
    const char* name;
    TBytes block;
    bool loads;
  } cases[] = {
      {"complete", ExportBlock().Int64("ExportSize", kExportSize).Build(), true},
      {"no ExportSize", ExportBlock().Build(), false},
      {"ExportSize as Integer", ExportBlock().Integer("ExportSize", 5).Build(), false},
      {"no Cameras",
       WireBlock().DateTime("RangeStart", 1.0).DateTime("RangeEnd", 2.0).String("ExportPath", "p").Int64("ExportSize", 1).Build(),
       false},
      {"RangeStart as Double",
       WireBlock().Bytes("Cameras", CamerasBlock()).Double("RangeStart", 1.0).DateTime("RangeEnd", 2.0).String("ExportPath", "p").Int64("ExportSize", 1).Build(),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommParams params = Block(c.block);
    TCommCommandPlaybackExportEnd command;
    EXPECT_EQ(command.LoadParams(params), c.loads);
  }

  // Once the load succeeds, every field, including the nested camera list, must come back with the
  // value that FillExport gave it.
  TCommParams params = Block(ExportBlock().Int64("ExportSize", kExportSize).Build());
  TCommCommandPlaybackExportEnd command;
  ASSERT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.Cameras.Strings, (TStringArray{"Entrada", "Pátio"}));
  EXPECT_EQ(command.ExportSize, kExportSize);
  EXPECT_EQ(command.ExportPath, "/exports/a");
}

// Cameras is required for export start as well, even though start carries no ExportSize.
TEST(PlaybackExportTest, StartWithoutCamerasFails) {
  TCommParams params =
      Block(WireBlock().DateTime("RangeStart", 1.0).DateTime("RangeEnd", 2.0).String("ExportPath", "p").Build());
  TCommCommandPlaybackExportStart command;
  EXPECT_FALSE(command.LoadParams(params));
}

// An archive entry added beforehand must be gone after the load, so an absent "Archive" replaces
// the list instead of leaving it as it was.
TEST(PlaybackArchivedRecordsTest, AbsentArchiveIsAnEmptyList) {
  TCommParams params = Block(WireBlock().String("Camera", "Entrada").Build());
  TCommCommandPlaybackArchivedRecords command;
  command.Archive.Add(TDateTime(1.0));
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.Camera, "Entrada");
  EXPECT_EQ(command.Archive.Count(), 0);
}

}  // namespace
}  // namespace ostravix

/*
 * Tests the bookmark commands and records against hand-built wire blocks. Sample values paired
 * with WireBlock builders give the expected bytes for each command, and the shared round-trip
 * helper checks them byte for byte and by name through a scoped registry. Further cases pin the
 * loading rules: which keys are required, what a failed read leaves behind, and how the nested
 * bookmark and string arrays are read without affecting the answer.
 */
#include "model/bookmarks/bookmark_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// Flags a block that does not parse as a test failure, but still returns the params so the test
// goes on.
TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

// Values in struct order: hash, title, colour 255, start 46000.25, end 46000.5, remarks, user;
// BookmarkBlock must write the same values in the same key order.
TBookmarkDBData SampleBookmark() {
  return {"h-1f2e", "Portão aberto", 255, TDateTime(46000.25), TDateTime(46000.5), "Ver câmera 2", "ana"};
}

TBytes BookmarkBlock() {
  return WireBlock()
      .String("HashCode", "h-1f2e")
      .String("Title", "Portão aberto")
      .Integer("Color", 255)
      .DateTime("StartDate", 46000.25)
      .DateTime("EndDate", 46000.5)
      .String("Remarks", "Ver câmera 2")
      .String("User", "ana")
      .Build();
}

// Builds a string array as the tests expect it on the wire: "Count", then "Item0", "Item1" and so
// on; for {"Entrada"} that is Count 1 and Item0 "Entrada".
TBytes StringArrayBlock(const std::vector<const char*>& items) {
  WireBlock block;
  block.Integer("Count", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.String("Item" + std::to_string(i), items[i]);
  return block.Build();
}

// Every field is set away from its default, so a round trip shows that each one is both written
// and read.
TBookmarkData SampleData() {
  TBookmarkData data;
  data.Bookmark = SampleBookmark();
  data.Cameras.Strings = {"Entrada", "Pátio"};
  data.LockRecording = true;
  data.LockRecordingExpirationEnabled = true;
  data.LockRecordingExpiration = TDateTime(46030.0);
  data.LockRecordings.Strings = {"rec-1", "rec-2"};
  return data;
}

// Key order mirrors what TBookmarkData::Serialize must produce, because the comparison with it is
// byte-exact.
TBytes DataBlock() {
  return WireBlock()
      .Bytes("Bookmark", BookmarkBlock())
      .Bytes("Cameras", StringArrayBlock({"Entrada", "Pátio"}))
      .Boolean("LockRecording", true)
      .Boolean("LockRecordingExpirationEnabled", true)
      .DateTime("LockRecordingExpiration", 46030.0)
      .Bytes("LockRecordings", StringArrayBlock({"rec-1", "rec-2"}))
      .Build();
}

// TBookmarkData has no equality of its own, so the parts are compared one by one, the arrays
// through their Strings, and a failure names the field that differs.
void ExpectSameData(const TBookmarkData& a, const TBookmarkData& b) {
  EXPECT_EQ(a.Bookmark, b.Bookmark);
  EXPECT_EQ(a.Cameras.Strings, b.Cameras.Strings);
  EXPECT_EQ(a.LockRecording, b.LockRecording);
  EXPECT_EQ(a.LockRecordingExpirationEnabled, b.LockRecordingExpirationEnabled);
  EXPECT_EQ(a.LockRecordingExpiration, b.LockRecordingExpiration);
  EXPECT_EQ(a.LockRecordings.Strings, b.LockRecordings.Strings);
}

// One case per bookmark command: its name, a filled command and its exact block. SetBookmarkOK,
// with OK left unset, writes "OK" as the text "False" after ErrorMsg; DelBookmarkOK writes the
// error by its value name.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandSetBookmark", MakeCommand<TCommCommandSetBookmark>([](auto& c) { c.Data = SampleData(); }),
       WireBlock().Bytes("Data", DataBlock()).Build()},
      {"TCommCommandSetBookmarkOK",
       MakeCommand<TCommCommandSetBookmarkOK>([](auto& c) { c.ErrorMsg = "Sem espaço"; }),
       WireBlock().String("ErrorMsg", "Sem espaço").String("OK", "False").Build()},
      {"TCommCommandDelBookmark", MakeCommand<TCommCommandDelBookmark>([](auto& c) {
         c.HashCode = "h-1f2e";
         c.RemoveRecordingLocks = true;
         c.BookmarkTitle = "Portão aberto";
         c.Cameras.Strings = {"Entrada"};
       }),
       WireBlock()
           .String("HashCode", "h-1f2e")
           .Boolean("RemoveRecordingLocks", true)
           .String("BookmarkTitle", "Portão aberto")
           .Bytes("Cameras", StringArrayBlock({"Entrada"}))
           .Build()},
      {"TCommCommandDelBookmarkOK",
       MakeCommand<TCommCommandDelBookmarkOK>([](auto& c) { c.RegistrationError = reObjectNotFound; }),
       WireBlock().String("RegistrationError", "reObjectNotFound").Build()},
  };
}

TEST(BookmarkCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 4u);
}

TEST(BookmarkCommandsTest, RegistrationTwiceIsRefused) {
  ScopedCommandRegistry registry;
  RegisterBookmarkLibraryCommands();
  // Only the four bookmark commands are in the fresh scoped registry.
  EXPECT_EQ(CommandMapping()->Count(), 4);
  EXPECT_THROW(RegisterBookmarkLibraryCommands(), ECommandAlreadyRegistered);
}

TEST(SetBookmarkOKTest, TravelsByFieldListOwnFieldFirst) {
  TCommCommandSetBookmarkOK command("", true);
  const TBytes bytes = command.GetParams().ToBytes();
  // The block must hold ErrorMsg first, then OK as the text "True", and nothing else.
  EXPECT_EQ(bytes, WireBytes(R"(01 02 00 00 00 08 "ErrorMsg" 08 00 00 00 00 02 "OK" 08 04 00 00 00 "True")"));
  EXPECT_EQ(bytes.size(), 31u);
}

TEST(BookmarkDataTest, RoundTripWithTwoCamerasAndTwoLockedRecordings) {
  // Byte-exact in both directions: the sample serializes to DataBlock, and DataBlock reads back to
  // the sample.
  EXPECT_EQ(SampleData().Serialize(), DataBlock());
  TBookmarkData read;
  EXPECT_TRUE(read.Deserialize(DataBlock()));
  ExpectSameData(read, SampleData());
}

TEST(BookmarkDBDataTest, RequiredKeysAndBytesThatDoNotParse) {
  struct Case {
    const char* name;
    TBytes bytes;
    bool reads;
    TBookmarkDBData after;
  };
  // Every field starts at a value no case writes, so each expected record shows how far a read got
  // before it stopped.
  const TBookmarkDBData stale{"old", "old", 1, TDateTime(1.0), TDateTime(2.0), "old", "old"};
  // Without Color, HashCode and Title are read and everything from Color on keeps its stale value.
  // With StartDate sent as a Double, the read stops after Color 7, and the two strings read before
  // it are already emptied because they were absent.
  const Case cases[] = {
      {"empty bytes change nothing", {}, false, stale},
      {"a damaged block changes nothing", {0x01, 0xff}, false, stale},
      {"no Color: the strings before it are set",
       WireBlock().String("HashCode", "h").String("Title", "t").DateTime("StartDate", 3.0).Build(), false,
       {"h", "t", 1, TDateTime(1.0), TDateTime(2.0), "old", "old"}},
      {"StartDate as a Double",
       WireBlock().Integer("Color", 7).Double("StartDate", 3.0).DateTime("EndDate", 4.0).Build(), false,
       {"", "", 7, TDateTime(1.0), TDateTime(2.0), "old", "old"}},
      {"optional strings absent", WireBlock().Integer("Color", 7).DateTime("StartDate", 3.0).DateTime("EndDate", 4.0).Build(),
       true, {"", "", 7, TDateTime(3.0), TDateTime(4.0), "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy of stale.
    TBookmarkDBData bookmark = stale;
    EXPECT_EQ(bookmark.Deserialize(c.bytes), c.reads);
    EXPECT_EQ(bookmark, c.after);
  }
}

TEST(BookmarkDataTest, OnlyTheExpirationDecidesTheAnswer) {
  // A damaged bookmark and absent arrays leave those parts as they were.
  TBookmarkData data = SampleData();
  // Only an unparsable "Bookmark" and the expiration are sent. The answer is still true, the
  // bookmark and both arrays keep the sample's values, and both Booleans fall to false because
  // they are absent.
  EXPECT_TRUE(data.Deserialize(WireBlock()
                                   .Bytes("Bookmark", {0x01, 0x02})
                                   .DateTime("LockRecordingExpiration", 46100.0)
                                   .Build()));
  EXPECT_EQ(data.Bookmark, SampleBookmark());
  EXPECT_EQ(data.Cameras.Strings, SampleData().Cameras.Strings);
  EXPECT_EQ(data.LockRecordings.Strings, SampleData().LockRecordings.Strings);
  EXPECT_FALSE(data.LockRecording);
  EXPECT_FALSE(data.LockRecordingExpirationEnabled);
  EXPECT_EQ(data.LockRecordingExpiration, TDateTime(46100.0));

  // A bookmark that fails half way is not looked at either.
  TBookmarkData partial;
  // The nested block lacks Color, so its own read fails, yet the hash code it read before that
  // stays set and the outer answer is true.
  EXPECT_TRUE(partial.Deserialize(WireBlock()
                                      .Bytes("Bookmark", WireBlock().String("HashCode", "h").Build())
                                      .DateTime("LockRecordingExpiration", 0.0)
                                      .Build()));
  EXPECT_EQ(partial.Bookmark.HashCode, "h");

  // Each of these fails on the expiration alone: the key is absent, it is sent as a Double, or the
  // whole input is empty.
  const TBytes noExpiration[] = {
      WireBlock().Bytes("Bookmark", BookmarkBlock()).Build(),
      WireBlock().Bytes("Bookmark", BookmarkBlock()).Double("LockRecordingExpiration", 46100.0).Build(),
      {},
  };
  for (const TBytes& bytes : noExpiration) {
    TBookmarkData read;
    EXPECT_FALSE(read.Deserialize(bytes));
  }
}

TEST(SetBookmarkTest, WithoutDataLoadsAsFalse) {
  TCommCommandSetBookmark command;
  // An empty block has no "Data" key.
  TCommParams params = Block(WireBlock().Build());
  EXPECT_FALSE(command.LoadParams(params));
}

TEST(DelBookmarkTest, WithoutKeysLoadsEmptyFieldsAndFalse) {
  TCommCommandDelBookmark command;
  command.HashCode = "old";
  command.RemoveRecordingLocks = true;
  command.BookmarkTitle = "old";
  command.Cameras.Strings = {"Entrada"};
  // From an empty block the strings read as empty and the Boolean as false, while the camera array
  // keeps its old content.
  TCommParams params = Block(WireBlock().Build());
  EXPECT_FALSE(command.LoadParams(params));
  EXPECT_EQ(command.HashCode, "");
  EXPECT_FALSE(command.RemoveRecordingLocks);
  EXPECT_EQ(command.BookmarkTitle, "");
  // An array that does not parse keeps what it held.
  EXPECT_EQ(command.Cameras.Strings, TStringArray{"Entrada"});
}

}  // namespace
}  // namespace ostravix

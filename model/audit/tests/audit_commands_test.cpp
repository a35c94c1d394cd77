/*
 * Checks the audit commands and records on the wire. AllCommands pairs each of the ten commands
 * with a block built by hand, and EntryBlock and ListBlock rebuild the nested, compressed entry
 * list key by key. The record tests pin each field layout and show that enumerations travel by
 * their declared names around the unnamed ordinal 8. The search-data tests cover the compressed
 * List and what a load returns, and how many entries it keeps, when List is absent, damaged or
 * short.
 */
#include "model/audit/audit_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Fills every field, including non-ASCII text in Complement, and uses aoRecordingLock, the last
// ordinal (53).
TAuditData SampleEntry() {
  TAuditData entry;
  entry.DateTime = TDateTime(45000.25);
  entry.User = "ana";
  entry.IP = "10.0.0.7";
  entry.Event = aeModified;
  entry.ObjectType = aoRecordingLock;
  entry.ObjectName = "Entrada";
  entry.Complement = "até 18h";
  entry.EventType = etWarning;
  entry.Category = acUserAction;
  return entry;
}

// Leaves IP, ObjectName, Complement and EventType at their defaults, so empty strings and etNone
// travel too, and uses the misspelled name aoAchiving.
TAuditData SecondEntry() {
  TAuditData entry;
  entry.DateTime = TDateTime(45001.0);
  entry.User = "bob";
  entry.Event = aeLogin;
  entry.ObjectType = aoAchiving;
  entry.Category = acServerConnection;
  return entry;
}

// An entry's block written from the wire layout.
TBytes EntryBlock(const TAuditData& e) {
  // Keys appear in declared field order, enumerations as the names EnumName gives, and the
  // date-time as a Double.
  return WireBlock()
      .Double("DateTime", e.DateTime.Value)
      .String("User", e.User)
      .String("IP", e.IP)
      .String("Event", EnumName(e.Event))
      .String("ObjectType", EnumName(e.ObjectType))
      .String("ObjectName", e.ObjectName)
      .String("Complement", e.Complement)
      .String("EventType", EnumName(e.EventType))
      .String("Category", EnumName(e.Category))
      .Build();
}

// A list block is "CO" with the item count, then "REC0" up to "REC<n-1>"; for example, two items
// give CO 2, REC0 and REC1.
TBytes ListBlock(const std::vector<TBytes>& items) {
  WireBlock block;
  block.Integer("CO", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.Bytes("REC" + std::to_string(i), items[i]);
  return block.Build();
}

// EXPECT rather than ASSERT, so a parse failure is recorded and the test goes on with whatever
// params holds.
TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

// Exact = true must travel as the String "True", as the expected SearchData block shows.
TAuditSearchData SampleSearch() { return {TDateTime(45000.0), TDateTime(45001.5), acUserAction, "câmera", true}; }
// The empty Event criterion shows that empty Bytes are still written under their key.
TAuditQueryFilter SampleFilter() { return {{1}, {2, 2}, {3}, {}, {5}, {'k'}}; }
TAuditQueryAvailableFilter SampleAvailable() { return {{1, 2}, {3, 4}}; }

// The ten cases follow the declared registration order.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandAuditInsert", MakeCommand<TCommCommandAuditInsert>([](auto& c) {
         c.Event = aeDeleted;
         c.ObjectType = aoCamera;
         c.ObjectName = "Entrada";
         c.Details = "removed";
         // Category takes an event-type value here, as the header declares.
         c.Category = etWarning;
       }),
       WireBlock()
           .String("Event", "aeDeleted")
           .String("ObjectType", "aoCamera")
           .String("ObjectName", "Entrada")
           .String("Details", "removed")
           .String("Category", "etWarning")
           .Build()},
      {"TCommCommandAuditStartSearch",
       MakeCommand<TCommCommandAuditStartSearch>([](auto& c) { c.SearchData = SampleSearch(); }),
       WireBlock()
           .Bytes("SearchData", WireBlock()
                                    .Double("InitialDateTime", 45000.0)
                                    .Double("FinalDateTime", 45001.5)
                                    .String("Category", "acUserAction")
                                    .String("Keyword", "câmera")
                                    .String("Exact", "True")
                                    .Build())
           .Build()},
      {"TCommCommandAuditQueryStartSearch",
       MakeCommand<TCommCommandAuditQueryStartSearch>([](auto& c) { c.Filter = SampleFilter(); }),
       WireBlock()
           .Bytes("Filter", WireBlock()
                                .Bytes("DateTime", {1})
                                .Bytes("EventType", {2, 2})
                                .Bytes("Category", {3})
                                .Bytes("Event", {})
                                .Bytes("ObjectType", {5})
                                .Bytes("Keyword", {'k'})
                                .Build())
           .Build()},
      {"TCommCommandAuditQueryGetAvailableFilters", MakeCommand<TCommCommandAuditQueryGetAvailableFilters>(),
       WireBlock().Build()},
      {"TCommCommandAuditQueryAvailableFilters",
       MakeCommand<TCommCommandAuditQueryAvailableFilters>([](auto& c) { c.Data = SampleAvailable(); }),
       WireBlock().Bytes("Data", WireBlock().Bytes("Event", {1, 2}).Bytes("ObjectType", {3, 4}).Build()).Build()},
      {"TCommCommandAuditSearchComplete", MakeCommand<TCommCommandAuditSearchComplete>(), WireBlock().Build()},
      {"TCommCommandAuditSearchData", MakeCommand<TCommCommandAuditSearchData>([](auto& c) {
         c.ServerID = "srv-1";
         c.RecordList.Add(SampleEntry());
         c.RecordList.Add(SecondEntry());
       }),
       WireBlock()
           .String("ServerID", "srv-1")
           .Bytes("List", CompressBytes(ListBlock({EntryBlock(SampleEntry()), EntryBlock(SecondEntry())})))
           .Build()},
      {"TCommCommandAuditSearchStop", MakeCommand<TCommCommandAuditSearchStop>(), WireBlock().Build()},
      {"TCommCommandAuditSearchFetchNext", MakeCommand<TCommCommandAuditSearchFetchNext>(), WireBlock().Build()},
      {"TCommCommandAuditSearchError", MakeCommand<TCommCommandAuditSearchError>([](auto& c) { c.ServerID = "srv-1"; }),
       WireBlock().String("ServerID", "srv-1").Build()},
  };
}

TEST(AuditCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 10u);
}

// After the first registration the count is 10, and a second registration in the same scoped
// registry throws.
TEST(AuditCommandsTest, RegistersTenClassesOnce) {
  ScopedCommandRegistry registry;
  RegisterAuditLibraryCommands();
  EXPECT_EQ(CommandMapping()->Count(), 10);
  EXPECT_THROW(RegisterAuditLibraryCommands(), ECommandAlreadyRegistered);
}

TEST(AuditRecordsTest, FieldListLayoutsArePinned) {
  EXPECT_EQ(FieldWireLayout<TAuditData>(),
            "DateTime:Double User:String IP:String Event:String ObjectType:String ObjectName:String "
            "Complement:String EventType:String Category:String");
  EXPECT_EQ(FieldWireLayout<TAuditSearchData>(),
            "InitialDateTime:Double FinalDateTime:Double Category:String Keyword:String Exact:String");
  EXPECT_EQ(FieldWireLayout<TAuditQueryFilter>(),
            "DateTime:Bytes EventType:Bytes Category:Bytes Event:Bytes ObjectType:Bytes Keyword:Bytes");
  EXPECT_EQ(FieldWireLayout<TAuditQueryAvailableFilter>(), "Event:Bytes ObjectType:Bytes");
  EXPECT_EQ(FieldWireLayout<TCommCommandAuditInsert>(),
            "Event:String ObjectType:String ObjectName:String Details:String Category:String");
}

TEST(AuditRecordsTest, ObjectTypesTravelByNameAroundTheGapAtEight) {
  // Ordinals run from 0 to 53 with 8 unnamed, so the value count is 54.
  static_assert(EnumCount<TAuditObjectType>() == 54);
  static_assert(aoWebServerCofiguration == 9 && aoRecordingLock == 53);
  const struct {
    int ordinal;
    const char* name;
  } cases[] = {{7, "aoLogServerConfiguration"}, {8, ""},  {9, "aoWebServerCofiguration"},
               {17, "aoAchiving"},              {53, "aoRecordingLock"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ordinal);
    TAuditData entry;
    entry.ObjectType = static_cast<TAuditObjectType>(c.ordinal);
    EXPECT_EQ(Block(SerializeRecord(entry)).ReadStringParam("ObjectType"), c.name);
  }
}

// A read accepts a case-insensitive match of a declared name; anything else leaves the earlier
// value, aoCamera, while DeserializeRecord still returns true.
TEST(AuditRecordsTest, ObjectTypeReadsOnlyDeclaredNames) {
  const struct {
    std::optional<const char*> sent;
    TAuditObjectType read;
  } cases[] = {
      {"aoRecordingLock", aoRecordingLock},
      {"aoachiving", aoAchiving},          // A-Z case ignored
      {"", aoCamera},                      // the gap's empty name never reads as 8
      {std::nullopt, aoCamera},            // absent
      {"aoUnknown", aoCamera},             // no such value
      {"aoWebServerConfiguration", aoCamera},  // only the declared spelling
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent.value_or("(absent)"));
    WireBlock block;
    block.Double("DateTime", 1.0);
    if (c.sent) block.String("ObjectType", *c.sent);
    TAuditData entry;
    entry.ObjectType = aoCamera;
    EXPECT_TRUE(DeserializeRecord(entry, block.Build()));
    EXPECT_EQ(entry.ObjectType, c.read);
  }
}

TEST(AuditSearchDataTest, ListIsACompressedEntryList) {
  TCommCommandAuditSearchData sent;
  sent.RecordList.Add(SampleEntry());
  sent.RecordList.Add(SecondEntry());
  TCommParams params;
  ASSERT_TRUE(sent.SaveParams(params));
  const TBytes list = params.ReadBytesParam("List");
  ASSERT_GE(list.size(), 2u);
  // These two bytes are the zlib header, which shows that List holds the compressed block rather
  // than the raw list.
  EXPECT_EQ(list[0], 0x78);
  EXPECT_EQ(list[1], 0x9C);

  TCommCommandAuditSearchData received;
  ASSERT_TRUE(received.LoadParams(params));
  ASSERT_EQ(received.RecordList.Count(), 2);
  EXPECT_EQ(received.RecordList[0], SampleEntry());
  EXPECT_EQ(received.RecordList[1], SecondEntry());
}

TEST(AuditSearchDataTest, LoadResults) {
  const struct {
    const char* name;
    TBytes block;
    bool loads;
    int entries;
  } cases[] = {
      {"no List", WireBlock().String("ServerID", "srv-1").Build(), true, 0},
      {"List not zlib", WireBlock().String("ServerID", "srv-1").Bytes("List", {1, 2, 3}).Build(), true, 0},
      {"List mistyped", WireBlock().String("ServerID", "srv-1").String("List", "x").Build(), true, 0},
      {"CO 2 without REC1",
       WireBlock()
           .String("ServerID", "srv-1")
           .Bytes("List", CompressBytes(WireBlock().Integer("CO", 2).Bytes("REC0", EntryBlock(SampleEntry())).Build()))
           .Build(),
       false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommParams params = Block(c.block);
    TCommCommandAuditSearchData command;
    // The entry added beforehand must not survive, which shows that a load starts from an empty
    // list.
    command.RecordList.Add(SecondEntry());  // a load starts from an empty list
    EXPECT_EQ(command.LoadParams(params), c.loads);
    // ServerID is read before the list in every case, so it is set even when the list fails.
    EXPECT_EQ(command.ServerID, "srv-1");
    EXPECT_EQ(command.RecordList.Count(), c.entries);
  }
}

}  // namespace
}  // namespace ostravix

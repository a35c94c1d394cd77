/*
 * Tests the event list and its events together with the two commands that carry it. The list
 * writes "CO" and entries numbered from "REC0"; each event writes "NAM", "TYP", "IDE" and its
 * metadata joined into "DTA". The tests cover round trips, what a failed read leaves behind and
 * the count checks, then the command side: compressed transport, loading that tolerates bad input,
 * flags sent by field list, and creation by class name.
 */
#include "model/events/event_list.h"

#include <gtest/gtest.h>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/events/event_list_commands.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The inner braces make the string array initialize the metadata's Items.
TDadosEvento Event(const char* name, int16_t type, const char* id, TStringArray metadata) {
  return {name, type, id, {std::move(metadata)}};
}

// The type is written as a 32-bit integer value even though the event keeps a 16-bit one.
TBytes EventBlock(const char* name, int32_t type, const char* id, const char* metadata) {
  return WireBlock().String("NAM", name).Integer("TYP", type).String("IDE", id).String("DTA", metadata).Build();
}

TListaEventos SampleList() {
  TListaEventos list;
  list.Eventos = {Event("Door", 3, "io1", {"a", "b"}), Event("Motion", -2, "cam1", {})};
  return list;
}

TEST(EventListTest, ListIsByteExactFromREC0AndRoundTrips) {
  const TBytes bytes = SampleList().Serialize();
  // The metadata {"a","b"} is expected as "1-a1-b" in "DTA", and no metadata as "".
  EXPECT_EQ(bytes, WireBlock()
                       .Integer("CO", 2)
                       .Bytes("REC0", EventBlock("Door", 3, "io1", "1-a1-b"))
                       .Bytes("REC1", EventBlock("Motion", -2, "cam1", ""))
                       .Build());
  TListaEventos back;
  EXPECT_TRUE(back.Deserialize(bytes));
  ASSERT_EQ(back.Eventos.size(), 2u);
  EXPECT_EQ(back.Eventos[0].NomeEvento, "Door");
  EXPECT_EQ(back.Eventos[0].Metadata.Items, (TStringArray{"a", "b"}));
  EXPECT_EQ(back.Eventos[1].TipoEvento, -2);
  EXPECT_EQ(back.Eventos[1].ID, "cam1");
}

// An empty text in the middle is dropped on the round trip: {"a","","b"} comes back as {"a","b"}.
TEST(EventListTest, EmptyMetadataTextsAreLost) {
  TListaEventos list;
  list.Eventos = {Event("E", 1, "", {"a", "", "b"})};
  TListaEventos back;
  EXPECT_TRUE(back.Deserialize(list.Serialize()));
  EXPECT_EQ(back.Eventos.at(0).Metadata.Items, (TStringArray{"a", "b"}));
}

// A missing "TYP", or one stored as text, makes the read return false, yet the fields around it
// are still read, including "1-x" as the metadata {"x"}.
TEST(EventListTest, EventWithoutAnIntegerTypeFailsKeepingWhatItRead) {
  const TBytes noType = WireBlock().String("NAM", "Door").String("IDE", "io1").String("DTA", "1-x").Build();
  const TBytes textType =
      WireBlock().String("NAM", "Door").String("TYP", "3").String("IDE", "io1").String("DTA", "1-x").Build();
  for (const TBytes& block : {noType, textType}) {
    TDadosEvento event;
    EXPECT_FALSE(event.Deserialize(block));
    EXPECT_EQ(event.NomeEvento, "Door");
    EXPECT_EQ(event.ID, "io1");
    EXPECT_EQ(event.Metadata.Items, (TStringArray{"x"}));
  }
  TDadosEvento event;
  // A block holding only "TYP" still succeeds; 70000 does not fit 16 bits and is kept as 70000 −
  // 65536 = 4464.
  EXPECT_TRUE(event.Deserialize(WireBlock().Integer("TYP", 70000).Build()));
  EXPECT_EQ(event.TipoEvento, 4464);  // the low 16 bits
}

// The stale third entry shows the list is resized to "CO" first: it becomes 2 entries, REC0 is
// read, and the missing REC1 fails the read and stays empty.
TEST(EventListTest, MissingEntryFailsTheListAndLeavesTheRestEmpty) {
  TListaEventos list = SampleList();
  list.Eventos.push_back(Event("Stale", 1, "x", {}));
  EXPECT_FALSE(list.Deserialize(WireBlock().Integer("CO", 2).Bytes("REC0", EventBlock("Door", 3, "io1", "")).Build()));
  ASSERT_EQ(list.Eventos.size(), 2u);
  EXPECT_EQ(list.Eventos[0].NomeEvento, "Door");
  EXPECT_EQ(list.Eventos[1].NomeEvento, "");
  EXPECT_EQ(list.Eventos[1].ID, "");

  // A failing entry stops the read at once: REC0 has no "TYP", so the valid REC1 is never read and
  // stays empty.
  EXPECT_FALSE(list.Deserialize(WireBlock()
                                    .Integer("CO", 3)
                                    .Bytes("REC0", WireBlock().String("NAM", "NoType").Build())
                                    .Bytes("REC1", EventBlock("Door", 3, "io1", ""))
                                    .Build()));
  ASSERT_EQ(list.Eventos.size(), 3u);
  EXPECT_EQ(list.Eventos[0].NomeEvento, "NoType");
  EXPECT_EQ(list.Eventos[1].NomeEvento, "");
}

// -1 and 2000000000 fail, and so does 2 when the block holds no entries at all (with one entry,
// above, 2 passed this check); each leaves the list empty instead of sized to the count.
TEST(EventListTest, CountOutsideTheBlockFailsBeforeAnythingIsSized) {
  for (int32_t count : {-1, 2, 2000000000}) {
    SCOPED_TRACE(count);
    TListaEventos list = SampleList();
    EXPECT_FALSE(list.Deserialize(WireBlock().Integer("CO", count).Build()));
    EXPECT_TRUE(list.Eventos.empty());
  }
  TListaEventos list = SampleList();
  // A "CO" stored as text is treated as absent: the read succeeds with an empty list.
  EXPECT_TRUE(list.Deserialize(WireBlock().String("CO", "2").Build()));
  EXPECT_TRUE(list.Eventos.empty());
}

// "Events" holds the compressed bytes of the list's own serialization; loading decompresses and
// parses them back.
TEST(EventListCommandsTest, EventListTravelsCompressedAndLoadsBack) {
  TCommCommandEventList sent;
  sent.Events = SampleList();
  const TBytes bytes = sent.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBlock().Bytes("Events", CompressBytes(SampleList().Serialize())).Build());

  TCommParams params;
  ASSERT_TRUE(params.Deserialize(bytes));
  TCommCommandEventList received;
  EXPECT_TRUE(received.LoadParams(params));
  EXPECT_EQ(received.Events.Serialize(), SampleList().Serialize());
}

// A missing "Events", a string value, or bytes that do not decompress all load as success and
// replace the filled list with an empty one.
TEST(EventListCommandsTest, AbsentMistypedOrDamagedEventsLoadAsAnEmptyList) {
  for (const TBytes& block : {WireBlock().Build(), WireBlock().String("Events", "x").Build(),
                              WireBlock().Bytes("Events", {1, 2, 3}).Build()}) {
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(block));
    TCommCommandEventList command;
    command.Events = SampleList();
    EXPECT_TRUE(command.LoadParams(params));
    EXPECT_TRUE(command.Events.Eventos.empty());
  }
}

TEST(EventListCommandsTest, GetEventListCarriesItsFlagsByFieldList) {
  // The eight flags map, in constructor order, to the eight keys below, each written as "True" or
  // "False".
  TCommCommandGetEventList command(true, false, false, true, true, false, false, true);
  EXPECT_EQ(command.GetParams().ToBytes(), WireBlock()
                                               .String("CameraEvents", "True")
                                               .String("IODeviceEvents", "False")
                                               .String("ScheduledEvents", "False")
                                               .String("GlobalEvents", "True")
                                               .String("AnalyticsEvents", "True")
                                               .String("LPREvents", "False")
                                               .String("FailoverMonitors", "False")
                                               .String("ServerEvents", "True")
                                               .Build());
}

TEST(EventListCommandsTest, BothClassesAreRegisteredByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  TCommCommandEventList sent;
  sent.Events = SampleList();
  for (const char* name : {"TCommCommandGetEventList", "TCommCommandEventList"}) {
    ASSERT_NE(CommandMapping()->LocateCommandClass(name), nullptr) << name;
  }
  // CreateCommandFromName builds the class from its registered name and loads the given params
  // into it, so the received list holds both sample events.
  auto received = CreateCommandFromName("TCommCommandEventList", sent.GetParams());
  auto* list = dynamic_cast<TCommCommandEventList*>(received.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Events.Eventos.size(), 2u);
}

}  // namespace
}  // namespace ostravix

/*
 * Checks how the analytics payload commands (create-session, event and the object, counter and
 * zone lists) write their parameter blocks and load them back from blocks built by hand. Tests
 * build each block with BlockOf and pass it through Load, so a test controls which keys are
 * present and of what type. The cases fix which keys are required and what a failed load leaves
 * behind: the name is kept, and the configuration or event is dropped or only partly loaded. They
 * also check that a command keeps its own copy of the data it was built from, and that lists
 * travel as zlib streams.
 */
#include "server/commands/analytics_payload_commands.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/tests/block_of.h"
#include "server/tests/analytics_samples.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// A create-session block; absent parts are left out.
TBytes CreateSessionBlock(std::optional<String> name, std::optional<int32_t> engineType, std::optional<TBytes> data) {
  // Each key is written only when its optional holds a value, so a test can leave out exactly one
  // part; the order Name, EngineType, Data is the layout the command writes itself.
  return BlockOf([&](TCommParams& p) {
    if (name) p.CreateStringParam("Name", *name);
    if (engineType) p.CreateIntegerParam("EngineType", *engineType);
    if (data) p.CreateBytesParam("Data", *data);
  });
}

// A block that does not parse only fails an expectation and still reaches LoadParams, so each
// false answer checked below comes from LoadParams.
bool Load(TCommCommand& command, const TBytes& block) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(block));
  return command.LoadParams(params);
}

TEST(AnalyticsCreateSession, EachEngineTypeLoadsItsConfigurationClass) {
  TAnalyticsEngineConfigurationDataVCA vca;
  vca.Data.SetDefaults();
  vca.Width = 360;
  vca.Height = 240;
  struct Case {
    int32_t engineType;
    TBytes data;
    TAnalyticsEngineType loadedAs;
  };
  // Engine type 1 must load as atQuorvane and 2 as atVCA; comparing Data->Serialize() with the
  // sent bytes shows that the class that wrote the configuration also read it.
  const Case cases[] = {
      {1, SampleQuorvaneConfiguration()->Serialize(), atQuorvane},
      {2, vca.Serialize(), atVCA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineType);
    TCommCommandAnalyticsCreateSession command;
    EXPECT_TRUE(Load(command, CreateSessionBlock("Câmera 1", c.engineType, c.data)));
    EXPECT_TRUE(command.DataLoaded());
    EXPECT_EQ(command.Name, "Câmera 1");
    ASSERT_NE(command.Data, nullptr);
    EXPECT_EQ(command.Data->GetEngineType(), c.loadedAs);
    EXPECT_EQ(command.Data->Serialize(), c.data);
  }
}

TEST(AnalyticsCreateSession, AnEngineTypeWithoutEngineHoldsNoConfiguration) {
  // 0, 3 and -1 name no engine; 256 + atQuorvane must fail too, so the id is compared whole and
  // not cut to its low byte.
  for (int32_t engineType : {0, 3, -1, 256 + atQuorvane}) {
    SCOPED_TRACE(engineType);
    // The command starts with name "old" and a configuration; a failed load must drop that
    // configuration while still taking the name "cam" it read.
    TCommCommandAnalyticsCreateSession command(String("old"), *SampleQuorvaneConfiguration());
    EXPECT_FALSE(Load(command, CreateSessionBlock("cam", engineType, SampleQuorvaneConfiguration()->Serialize())));
    EXPECT_EQ(command.Data, nullptr);
    EXPECT_FALSE(command.DataLoaded());
    EXPECT_EQ(command.Name, "cam");
  }
  EXPECT_STREQ(EInvalidEngineType().what(), "Invalid engine type");
}

TEST(AnalyticsCreateSession, NameAndEngineTypeAreRequired) {
  const TBytes data = SampleQuorvaneConfiguration()->Serialize();
  // One block lacks Name and the other lacks EngineType; either gap fails the load before any
  // configuration is made.
  for (const TBytes& block : {CreateSessionBlock(std::nullopt, 1, data), CreateSessionBlock("cam", std::nullopt, data)}) {
    TCommCommandAnalyticsCreateSession command;
    EXPECT_FALSE(Load(command, block));
    EXPECT_EQ(command.Data, nullptr);
  }
}

TEST(AnalyticsCreateSession, AConfigurationThatFailsIsHeldLoadedAsFarAsItWent) {
  // One zone announced, none there.
  const TBytes brokenRecord = BlockOf([](TCommParams& p) {
    p.CreateBytesParam("ZNS", BlockOf([](TCommParams& z) { z.CreateIntegerParam("CO", 1); }));
  });
  const TBytes brokenConfiguration = BlockOf([&](TCommParams& p) {
    p.CreateBytesParam("Data", brokenRecord);
    p.CreateIntegerParam("WID", 320);
  });
  struct Case {
    const char* name;
    std::optional<TBytes> data;
  };
  const Case cases[] = {{"a zone missing", brokenConfiguration}, {"no Data", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandAnalyticsCreateSession command;
    // In both cases the Quorvane object made for engine type 1 is kept but DataLoaded is false;
    // Width stays 0 even though WID 320 follows the broken record in the block.
    EXPECT_FALSE(Load(command, CreateSessionBlock("cam", 1, c.data)));
    EXPECT_FALSE(command.DataLoaded());
    ASSERT_NE(command.Data, nullptr);
    EXPECT_EQ(command.Data->GetEngineType(), atQuorvane);
    EXPECT_EQ(command.Data->Width, 0);
  }
}

TEST(AnalyticsCreateSession, SendsACopyOfItsConfiguration) {
  auto configuration = SampleQuorvaneConfiguration();
  TCommCommandAnalyticsCreateSession command("cam", *configuration);
  // This change comes after construction, so command.Data still reporting 320 shows that the
  // command holds its own copy.
  configuration->Width = 1;
  EXPECT_EQ(BlockLayout(command.GetParams().ToBytes()), "Name:String EngineType:Integer Data:Bytes");
  EXPECT_EQ(command.GetParams().ReadIntegerParam("EngineType"), 1);
  EXPECT_EQ(command.Data->Width, 320);

  // A default-built command holds no configuration, and SaveParams returns false for it.
  TCommCommandAnalyticsCreateSession empty;
  TCommParams params;
  EXPECT_FALSE(empty.SaveParams(params));
}

TEST(AnalyticsEventCommand, AFaceDetectionKeepsItsPictureAndRectangle) {
  const TAnalyticsEventFaceDetection face = SampleFaceEvent();
  TCommCommandAnalyticsEvent sent("cam", face);
  EXPECT_EQ(BlockLayout(sent.GetParams().ToBytes()), "Name:String EventType:Integer Data:Bytes");
  // 13 is the face-detection kind's EventType on the wire, the same id used as 256 + 13 in the
  // next test.
  EXPECT_EQ(sent.GetParams().ReadIntegerParam("EventType"), 13);

  TCommCommandAnalyticsEvent received;
  ASSERT_TRUE(received.LoadParams(sent.GetParams()));
  EXPECT_EQ(received.Name, "cam");
  // LoadParams makes the concrete class from EventType; the dynamic_cast confirms a face detection
  // came back and not the base event.
  const auto* event = dynamic_cast<const TAnalyticsEventFaceDetection*>(received.Data.get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->FJPEGData, face.FJPEGData);
  EXPECT_EQ(event->FRect, face.FRect);
  EXPECT_EQ(event->ZoneName, "Zona 1");
  EXPECT_EQ(event->Serialize(), face.Serialize());
}

TEST(AnalyticsEventCommand, ATypeOutsideTheKindsFailsToLoad) {
  const TBytes data = SampleFaceEvent().Serialize();
  // 0, 37 and -1 lie outside the event kinds; 256 + 13 checks that the id is not cut to a byte.
  for (int32_t eventType : {0, 37, -1, 256 + 13}) {
    SCOPED_TRACE(eventType);
    TCommCommandAnalyticsEvent command("old", SampleFaceEvent());
    EXPECT_FALSE(Load(command, BlockOf([&](TCommParams& p) {
                   p.CreateStringParam("Name", "cam");
                   p.CreateIntegerParam("EventType", eventType);
                   p.CreateBytesParam("Data", data);
                 })));
    EXPECT_EQ(command.Data, nullptr);
  }
  TCommCommandAnalyticsEvent command;
  EXPECT_FALSE(Load(command, BlockOf([&](TCommParams& p) { p.CreateIntegerParam("EventType", 13); })));
  EXPECT_EQ(command.Data, nullptr);  // "Name" is required and read first
}

TEST(AnalyticsEventCommand, TheBaseClassCannotBeSent) {
  TAnalyticsEvent base;
  try {
    // A TAnalyticsEvent with no kind throws EInvalidEventType from the constructor instead of
    // producing a command.
    TCommCommandAnalyticsEvent command("cam", base);
    FAIL() << "an event without a kind was built";
  } catch (const EInvalidEventType& e) {
    EXPECT_STREQ(e.what(), "Invalid event type");
  }
}

TEST(AnalyticsEventCommand, TheEngineMayReuseItsEventAtOnce) {
  TAnalyticsEventFaceDetection face = SampleFaceEvent();
  TCommCommandAnalyticsEvent command("cam", face);
  const TBytes expected = face.Serialize();
  // Clearing the picture and changing the ID after construction must leave the Data bytes as they
  // were, because the event is serialized when the command is built.
  face.FJPEGData.clear();
  face.ID = 99;
  EXPECT_EQ(command.GetParams().ReadBytesParam("Data"), expected);
}

TEST(AnalyticsListCommands, AnEmptyListStillTravelsCompressed) {
  TAnalyticsObjectsList empty;
  empty.Width = 320;
  empty.Height = 240;
  TCommCommandAnalyticsObjectsList command("cam", empty);
  const TBytes list = command.GetParams().ReadBytesParam("List");
  // 0x78 0x9C is the zlib header for default compression, so even an empty list is deflated rather
  // than sent plain.
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0], 0x78);
  EXPECT_EQ(list[1], 0x9C);
  const TBytes inflated = DecompressBytes(list);
  // The inflated block holds only Width, Height and a CO count of 0, with no item records.
  EXPECT_EQ(BlockLayout(inflated), "Width:Integer Height:Integer CO:Integer");
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(inflated));
  EXPECT_EQ(block.ReadIntegerParam("CO"), 0);
  EXPECT_EQ(block.ReadIntegerParam("Width"), 320);
}

TEST(AnalyticsListCommands, AListThatIsNotAZlibStreamLoadsEmptyAndFalse) {
  const TBytes plain = SampleCounters()->Serialize();
  struct Case {
    const char* name;
    std::optional<TBytes> list;
  };
  // A plain serialized list, an empty List and a missing List all fail as zlib streams; each case
  // must still read Name and leave the list empty.
  const Case cases[] = {{"not compressed", plain}, {"empty", TBytes{}}, {"absent", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandAnalyticsCounterList command;
    EXPECT_FALSE(Load(command, BlockOf([&](TCommParams& p) {
                   p.CreateStringParam("Name", "cam");
                   if (c.list) p.CreateBytesParam("List", *c.list);
                 })));
    EXPECT_EQ(command.Name, "cam");
    EXPECT_EQ(command.List.Count(), 0);
  }
}

TEST(AnalyticsListCommands, ANameIsOptional) {
  TCommCommandAnalyticsZoneList sent("", *SampleZones());
  TCommCommandAnalyticsZoneList received("old", TAnalyticsZoneList());
  // The block carries only List; Name ends up empty instead of keeping "old", so a missing Name
  // clears it and the load still succeeds.
  EXPECT_TRUE(Load(received, BlockOf([&](TCommParams& p) {
    p.CreateBytesParam("List", sent.GetParams().ReadBytesParam("List"));
  })));
  EXPECT_EQ(received.Name, "");
  ASSERT_EQ(received.List.Count(), 1);
  EXPECT_EQ(received.List.Items(0)->Name, "Portão");
  EXPECT_EQ(received.List.Width, 360);
}

TEST(AnalyticsListCommands, TheEngineMayReuseItsListAtOnce) {
  auto objects = SampleObjects(3);
  // The expected bytes are taken before the caller's list is changed; the command must still send
  // them, and reloading must give three objects with 20 trail points each and Width 320.
  const TBytes expected = CompressBytes(objects->Serialize());
  TCommCommandAnalyticsObjectsList command("cam", *objects);
  objects->Items(0)->Trail.clear();
  objects->Delete(1);
  objects->Width = 1;
  EXPECT_EQ(command.GetParams().ReadBytesParam("List"), expected);

  TCommCommandAnalyticsObjectsList received;
  ASSERT_TRUE(received.LoadParams(command.GetParams()));
  EXPECT_EQ(received.List.Count(), 3);
  EXPECT_EQ(received.List.Width, 320);
  EXPECT_EQ(received.List.Items(0)->Trail.size(), 20u);
}

}  // namespace
}  // namespace ostravix

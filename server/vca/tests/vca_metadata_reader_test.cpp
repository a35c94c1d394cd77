// The VCA metadata reader: blocks scripted into the stand-in SDK read through the engine,
// the element searches over the tokens, and a few cases on the reader alone.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <libxml/parser.h>

#include "server/vca/tests/vca_reader_harness.h"
#include "server/vca/tests/vca_test_support.h"

namespace ostravix {
namespace {

using testing_support::DefaultVCAConfig;
using testing_support::MakeZone;
using testing_support::VCARecorder;

// Wraps a status code in the header element; in the tests below 0 brings the engine to its ready
// status 2, while 4 leaves a fresh engine at 1.
std::string Hdr(int Status) { return "<vca_hdr><vca_status>" + std::to_string(Status) + "</vca_status></vca_hdr>"; }

// Builds one object whose box is 6553 units each way in the 0 to 65535 coordinate space; the
// default 32767 puts it near the middle of the picture. Extra is spliced in before the box, so
// callers can add speed, area, height, class or trail elements.
std::string Object(int ID, int X = 32767, int Y = 32767, std::string Extra = "") {
  return "<object><id>" + std::to_string(ID) + "</id>" + Extra + "<bb><x>" + std::to_string(X) + "</x><y>" +
         std::to_string(Y) + "</y><w>6553</w><h>6553</h></bb></object>";
}

// Builds a zone event that is always on zone 1 and always ends five seconds after Start, so a test
// can check both converted times from one argument.
std::string ZoneEvent(int ID, int RuleID, int Status, int ObjID, int64_t Start = 1709294400) {
  return "<event><id>" + std::to_string(ID) + "</id><type>zone</type><rule_id>" + std::to_string(RuleID) +
         "</rule_id><status>" + std::to_string(Status) + "</status><zone_id>1</zone_id><obj_id>" +
         std::to_string(ObjID) + "</obj_id><start_time><s>" + std::to_string(Start) +
         "</s></start_time><end_time><s>" + std::to_string(Start + 5) + "</s></end_time></event>";
}

// Always writes header status 0 first, so every block fed this way also counts as ready; Counts
// goes in raw after the events section.
std::string Block(const std::string& Objects, const std::string& Events = "", const std::string& Counts = "") {
  return "<vca>" + Hdr(0) + "<objects>" + Objects + "</objects><events>" + Events + "</events>" + Counts + "</vca>";
}

// Returns the first property of the given type, or null when the object has none.
const TAnalyticsObjectProperty* Property(const TAnalyticsObject& Object, TAnalyticsObjectPropertyType Type) {
  for (const TAnalyticsObjectProperty* p : Object.Properties) {
    if (p->PropertyType() == Type) return p;
  }
  return nullptr;
}

// An engine with zone 1 ("Zona 1": Presence as rule 0, Enter as rule 1, AbandonedObjects as
// rule 2), the default classes and counter 5, fed blocks through the stand-in.
class VCAReaderTest : public testing_support::VCAEngineTest {
protected:
  // Only builds the configuration; nothing reaches the engine until Start, so a test may still
  // change config after SetUp and before Start.
  void SetUp() override {
    VCAEngineTest::SetUp();
    // The zone spans the whole 360 by 240 analysis area, so every scripted object lies inside it.
    auto zone = MakeZone(1, {{0, 0}, {359, 0}, {359, 239}, {0, 239}});
    zone.Rules.Presence.Active = true;
    zone.Rules.AbandonedObjects.Active = true;
    zone.Rules.Enter.Active = true;
    config = DefaultVCAConfig();
    config.Zones.Zones = {zone};
    TAnalyticsVCACounter counter;
    counter.SetDefaults();
    counter.ID = 5;
    // The description comes back as the counter's Name in counter reports.
    counter.Description = "Entradas";
    counter.Color = caGreen;
    counter.Position = {1, 2, 30, 40};
    // These reference sizes come back as the Width and Height of the counter list.
    counter.XWidthRef = 720;
    counter.YHeightRef = 480;
    config.Counters.Counters = {counter};
  }

  void Start() {
    // Feed dereferences engine, so each test must call Start before its first Feed.
    engine = &Initialized(config);
    recorder.Attach(*engine);
  }

  // One picture through the engine, the stand-in answering Xml (reported as Length bytes).
  void Feed(const std::string& Xml, int64_t Length = -1) {
    // A negative Length means the string's own size; a larger or zero length lets tests check how
    // the reader clamps or skips the block.
    sdk.Script(engine->ChannelID(), Xml, Length < 0 ? uint32_t(Xml.size()) : uint32_t(Length));
    TAnalyticsInputData input{picture.get()};
    // ASSERT inside a void helper returns only from Feed, so the calling test keeps running after
    // a failure here.
    ASSERT_EQ(engine->InputData(input), aeOK);
  }

  TAnalyticsConfigurationDataVCA config;
  TAnalyticsEngineVCA* engine = nullptr;
  VCARecorder recorder;
  std::unique_ptr<TFastDIB> picture = testing_support::Picture();
};

TEST_F(VCAReaderTest, StatusDrivesTheReadyNoticeOnce) {
  Start();
  EXPECT_EQ(engine->Status(), 0);
  // Header status 4 moves a new engine from 0 to 1 without the ready notice.
  Feed("<vca>" + Hdr(4) + "</vca>");
  EXPECT_EQ(engine->Status(), 1);
  EXPECT_EQ(recorder.Ready, 0);
  // Status 0 brings status 2 and sends the ready notice.
  Feed("<vca>" + Hdr(0) + "</vca>");
  EXPECT_EQ(engine->Status(), 2);
  EXPECT_EQ(recorder.Ready, 1);
  Feed("<vca>" + Hdr(4) + "</vca>");
  Feed("<vca>" + Hdr(0) + "</vca>");
  // Once ready, neither 4, 0 nor 7 changes the status or sends the notice again.
  Feed("<vca>" + Hdr(7) + "</vca>");
  EXPECT_EQ(engine->Status(), 2);
  EXPECT_EQ(recorder.Ready, 1);
  // Each of the five pictures produces one zone report, whatever its header says.
  EXPECT_EQ(recorder.ZoneReports, 5);
  ASSERT_NE(recorder.LastZones, nullptr);
  EXPECT_EQ(recorder.LastZones->Count(), 1);
  EXPECT_TRUE(recorder.Objects.empty());  // no objects section, no report
}

TEST_F(VCAReaderTest, ObjectsArePlacedInAnalysisPixels) {
  Start();
  Feed(Block(Object(7, 32767, 32767, "<cs>12</cs><ca>45</ca><ch>17</ch><cls>2</cls><trail><pt><x>0</x><y>65535</y>"
                                     "</pt><pt><x>65535</x><y>0</y></pt></trail>")));
  ASSERT_EQ(recorder.Objects.size(), 1u);
  const TAnalyticsObjectsList& list = *recorder.Objects[0];
  // Object lists are sized in analysis pixels, 360 by 240.
  EXPECT_EQ(list.Width, 360);
  EXPECT_EQ(list.Height, 240);
  ASSERT_EQ(list.Count(), 1);
  const TAnalyticsObject& object = *list[0];
  EXPECT_EQ(object.ID, 7);
  EXPECT_EQ(object.Position, (TRect{161, 107, 196, 130}));
  // Trail points scale so that 65535 lands on the last pixel: 359 across and 239 down.
  EXPECT_EQ(object.Trail, (TPointArray{{0, 239}, {359, 0}}));
  EXPECT_FALSE(object.Alarmed);
  // Speed, area, height and classification, one property each.
  ASSERT_EQ(object.Properties.Count(), 4);
  EXPECT_EQ(static_cast<const TAnalyticsObjectPropertySpeed*>(Property(object, aopSpeed))->Speed, 12);
  // Area and height come in tenths: ca 45 gives 4.5 and ch 17 gives 1.7.
  EXPECT_FLOAT_EQ(static_cast<const TAnalyticsObjectPropertyArea*>(Property(object, aopArea))->Area, 4.5f);
  EXPECT_FLOAT_EQ(static_cast<const TAnalyticsObjectPropertyHeight*>(Property(object, aopHeight))->Height, 1.7f);
  const auto* cls = static_cast<const TAnalyticsObjectPropertyClassification*>(Property(object, aopClassification));
  EXPECT_EQ(cls->ObjClassID, 2);
  // Class 2 takes its name from the default class list.
  EXPECT_EQ(cls->ObjClassName, "Veículo");
}

TEST_F(VCAReaderTest, ObjectValuesAndTheirDefaults) {
  // HeightUnits 1 switches area and height to imperial units.
  config.CameraCalibration.HeightUnits = 1;
  // Only one class stays configured, so class 9 has no entry.
  config.ClassObjects.ClassObjects.resize(1);
  Start();
  Feed(Block(Object(1, 0, 0, "<ca>100</ca><ch>10</ch><cs>65535</cs><cls>-1</cls>") + Object(2, 0, 0, "<cls>9</cls>") +
             Object(3, 0, 0, "<cs>abc</cs>") + "<object><id>4</id></object>" +
             Object(5, 0, 0, "<trail><pt><x>1</x></pt></trail>") + "<object><id>x</id><bb/></object>"));
  const TAnalyticsObjectsList& list = *recorder.Objects.at(0);
  ASSERT_EQ(list.Count(), 3);  // 4 has no box, 5 a point without y, the last no id
  const auto* area = static_cast<const TAnalyticsObjectPropertyArea*>(Property(*list[0], aopArea));
  EXPECT_NEAR(area->Area, 107.6, 1e-4);  // round(100 x 10.7639) x 0.1
  EXPECT_EQ(area->UnitSystem, asImperial);
  // ch 10 is 1 metre; at about 3.28 feet per metre, rounded to tenths, that gives 3.3.
  EXPECT_NEAR(static_cast<const TAnalyticsObjectPropertyHeight*>(Property(*list[0], aopHeight))->Height, 3.3, 1e-4);
  // cs 65535 reads as -1, the same as an unparsable speed.
  EXPECT_EQ(static_cast<const TAnalyticsObjectPropertySpeed*>(Property(*list[0], aopSpeed))->Speed, -1);
  // The text "abc" cannot be read as an integer, so speed falls back to -1.
  EXPECT_EQ(static_cast<const TAnalyticsObjectPropertySpeed*>(Property(*list[2], aopSpeed))->Speed, -1);
  const auto name = [&](int i) {
    return static_cast<const TAnalyticsObjectPropertyClassification*>(Property(*list[i], aopClassification))
        ->ObjClassName;
  };
  // Class -1 gets the unclassified name.
  EXPECT_EQ(name(0), "Não classificado");
  // A class id with no configured entry gets the unknown name.
  EXPECT_EQ(name(1), "Desconhecido");
  // An object without a cls element carries class id -2.
  EXPECT_EQ(static_cast<const TAnalyticsObjectPropertyClassification*>(Property(*list[2], aopClassification))
                ->ObjClassID,
            -2);
}

TEST_F(VCAReaderTest, RecentObjectsAreForgottenAfterThreeBlocksWithoutThem) {
  Start();
  // Both objects become recent here; only 8 stays in the blocks that follow.
  Feed(Block(Object(7) + Object(8)));
  for (int without = 1; without <= 3; ++without) {
    Feed(Block(Object(8)));
    // Object 7 survives the first and second blocks without it and is gone after the third.
    EXPECT_EQ(engine->Reader().RecentObjects().Locate(7) >= 0, without < 3) << without;
  }
  EXPECT_GE(engine->Reader().RecentObjects().Locate(8), 0);
  // A block without an objects section ages nothing.
  Feed("<vca>" + Hdr(0) + "</vca>");
  Feed("<vca>" + Hdr(0) + "</vca>");
  Feed("<vca>" + Hdr(0) + "</vca>");
  EXPECT_GE(engine->Reader().RecentObjects().Locate(8), 0);
}

TEST_F(VCAReaderTest, OpenEventsMarkTheirObjectsAlarmed) {
  Start();
  // Status 1 opens event 40 for object 7, which marks 7 alarmed but not 8.
  Feed(Block(Object(7) + Object(8), ZoneEvent(40, 0, 1, 7)));
  ASSERT_EQ(recorder.Objects.size(), 1u);
  EXPECT_TRUE((*recorder.Objects[0])[0]->Alarmed);
  EXPECT_FALSE((*recorder.Objects[0])[1]->Alarmed);
  // A block without events keeps event 40 open, so 7 stays alarmed.
  Feed(Block(Object(7)));
  EXPECT_TRUE((*recorder.Objects[1])[0]->Alarmed);
  // Status 3 closes event 40 and clears the mark.
  Feed(Block(Object(7), ZoneEvent(40, 0, 3, 7)));
  EXPECT_FALSE((*recorder.Objects[2])[0]->Alarmed);

  // Only blocks that carry an event report one, so there are two: the opening and the closing.
  ASSERT_EQ(recorder.Events.size(), 2u);
  const TAnalyticsEvent& opened = *recorder.Events[0];
  EXPECT_EQ(opened.GetEventType(), TAnalyticsEventPresence::EventType());
  EXPECT_EQ(opened.ID, 40);
  EXPECT_EQ(opened.Status, 1);
  EXPECT_EQ(opened.ZoneName, "Zona 1");
  EXPECT_EQ(opened.ObjectClass, "Desconhecido");  // object 7 came without a class (-2)
  EXPECT_EQ(opened.StartTime, UnixSecondsToDateTime(1709294400));
  EXPECT_EQ(opened.EndTime, UnixSecondsToDateTime(1709294405));
  EXPECT_EQ(recorder.Events[1]->Status, 3);
}

TEST_F(VCAReaderTest, EventTypesFollowTheRuleOfTheirRuleId) {
  Start();
  // Rule id 1 is the zone's Enter rule; rule 99 is not configured.
  Feed(Block(Object(3, 0, 0, "<cls>0</cls>"),
             ZoneEvent(1, 1, 4, 3) + ZoneEvent(2, 99, 1, 3) +  // Enter; an unknown rule gives nothing
                 "<event><id>3</id><type>Zone</type><rule_id>0</rule_id><status>1</status><zone_id>4</zone_id>"
                 "<start_time><s>1</s></start_time><end_time><s>2</s></end_time></event>" +  // no obj_id
                 "<event><id>4</id><type>zone</type><rule_id>0</rule_id><status>1</status><zone_id>1</zone_id>"
                 "<start_time><s>1</s></start_time></event>" +  // no end time: dropped
                 "<event><id>5</id><type>other</type></event>"));
  // The type element matches whatever its case, so "Zone" counts; the event without an end time
  // and the non-zone event are not reported.
  ASSERT_EQ(recorder.Events.size(), 2u);
  EXPECT_EQ(recorder.Events[0]->GetEventType(), TAnalyticsEventEnter::EventType());
  // Class 0 of the default classes is the person class.
  EXPECT_EQ(recorder.Events[0]->ObjectClass, "Pessoa");
  EXPECT_EQ(recorder.Events[0]->Status, 4);
  EXPECT_EQ(recorder.Events[1]->GetEventType(), TAnalyticsEventPresence::EventType());
  // Zone 4 is not configured, so the event has no zone name.
  EXPECT_EQ(recorder.Events[1]->ZoneName, "");
  // Opened too: the event of the unknown rule (index 0) and the one without obj_id.
  EXPECT_EQ(engine->Reader().OpenEvents().LocateEvent(3), 1);
  EXPECT_EQ(engine->Reader().OpenEvents()[1].ObjID, -1);
}

TEST(VCAReaderAloneTest, RuleTypesWithoutAnEventGiveNone) {
  xmlInitParser();
  testing_support::VCAReaderHarness harness;
  // Area and unknown rules map to no event type; only tailgating does.
  harness.Rules.Add(testing_support::VCAReaderHarness::Rule(2, VCA5_RULE_AREA));
  harness.Rules.Add(testing_support::VCAReaderHarness::Rule(3, VCA5_RULE_UNKNOWN));
  harness.Rules.Add(testing_support::VCAReaderHarness::Rule(4, VCA5_RULE_TAILGATING));
  const std::string xml = Block("", ZoneEvent(1, 2, 1, 7) + ZoneEvent(2, 3, 1, 7) + ZoneEvent(3, 4, 1, 7));
  // The reported length matches the buffer exactly, so the whole block is read.
  harness.Reader.Read({reinterpret_cast<const uint8_t*>(xml.data()), xml.size()}, int64_t(xml.size()));
  EXPECT_EQ(harness.EventTypes, std::vector<int>{TAnalyticsEventTailgating::EventType()});
}

// The red and blue of the JPEG's pixel at (x, y).
std::pair<int, int> RedBlueAt(const TBytes& Jpeg, int X, int Y) {
  // Reads the header for the size, decompresses into packed RGB and returns channels 0 and 2 of
  // the requested pixel.
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, sub = 0, space = 0;
  tjDecompressHeader3(handle, Jpeg.data(), (unsigned long)Jpeg.size(), &width, &height, &sub, &space);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  // Pitch 0 makes rows exactly width times 3 bytes, which the offset below relies on.
  tjDecompress2(handle, Jpeg.data(), (unsigned long)Jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0);
  tjDestroy(handle);
  // Row-major indexing, three bytes per pixel.
  const uint8_t* p = &rgb[(size_t(Y) * width + X) * 3];
  return {p[0], p[2]};
}

TEST_F(VCAReaderTest, AbandonedObjectEventCarriesTheBoxAndThePictureInItsColours) {
  // The test's own comment names this colour red; the square covers the object's box.
  testing_support::FillSquare(*picture, 150, 100, 40, 0, 0, 255);  // red
  Start();
  // Rule id 2 is the zone's AbandonedObjects rule.
  Feed(Block(Object(7, 32767, 32767, "<cls>2</cls>"), ZoneEvent(20, 2, 1, 7)));
  ASSERT_EQ(recorder.Events.size(), 1u);
  const auto& event = static_cast<const TAnalyticsEventAbandonedObject&>(*recorder.Events[0]);
  EXPECT_EQ(event.GetEventType(), TAnalyticsEventAbandonedObject::EventType());
  // The same object coordinates give the same box as in the placement test.
  EXPECT_EQ(event.FRect, (TRect{161, 107, 196, 130}));
  EXPECT_EQ(event.ObjectClass, "Veículo");
  ASSERT_FALSE(event.FJPEGData.empty());
  // Inside the filled square the JPEG keeps a strong red and little blue.
  const auto [red, blue] = RedBlueAt(event.FJPEGData, 170, 120);
  EXPECT_GT(red, 200);
  EXPECT_LT(blue, 60);
  // The corner lies outside the square and stays near the picture's background level of 40.
  const auto [backRed, backBlue] = RedBlueAt(event.FJPEGData, 10, 10);
  EXPECT_NEAR(backRed, 40, 8);
  EXPECT_NEAR(backBlue, 40, 8);
}

TEST_F(VCAReaderTest, AbandonedObjectEventNeedsItsObjectAndAnOpenEvent) {
  Start();
  Feed(Block(Object(7)));
  // Three blocks without object 7 make the reader forget it.
  for (int i = 0; i < 3; ++i) Feed(Block(""));
  Feed(Block("", ZoneEvent(20, 2, 1, 7)));  // object 7 forgotten
  // Status 4 for an event that was never opened reports nothing.
  Feed(Block(Object(8), ZoneEvent(21, 2, 4, 8)));  // never opened
  // Opening and closing in one block reports both and leaves nothing open.
  Feed(Block(Object(8), ZoneEvent(22, 2, 1, 8) + ZoneEvent(22, 2, 3, 8)));
  ASSERT_EQ(recorder.Events.size(), 2u);
  EXPECT_EQ(recorder.Events[0]->Status, 1);
  EXPECT_EQ(recorder.Events[1]->Status, 3);
  EXPECT_EQ(engine->Reader().OpenEvents().LocateEvent(22), -1);
}

TEST_F(VCAReaderTest, TamperEventTakesTheEnginesClock) {
  Start();
  // Only the first tamper event, the one with a start_time, is reported, and even its time comes
  // from the engine's clock, not from the 5.
  Feed(Block("", "<event><id>9</id><type>tamper</type><start_time><s>5</s></start_time></event>"
                 "<event><id>10</id><type>tamper</type></event>"));
  ASSERT_EQ(recorder.Events.size(), 1u);
  const TAnalyticsEvent& event = *recorder.Events[0];
  EXPECT_EQ(event.GetEventType(), TAnalyticsEventCameraTampering::EventType());
  EXPECT_EQ(event.ID, 9);
  // Tamper events are reported with status 4.
  EXPECT_EQ(event.Status, 4);
  EXPECT_EQ(event.StartTime, FileTimeToDateTime(clock.LocalFileTime()));
  EXPECT_EQ(event.EndTime, event.StartTime);
  EXPECT_EQ(event.ZoneName, "");
}

TEST_F(VCAReaderTest, CountsOfConfiguredCountersAreReported) {
  Start();
  // Counter 9 is not configured and the second count of 5 has no val, so only one value is
  // reported.
  Feed(Block("", "", "<counts><count><id>9</id><val>3</val></count><count><id>5</id><val>17</val></count>"
                     "<count><id>5</id></count></counts>"));
  ASSERT_EQ(recorder.Counters.size(), 1u);
  const TAnalyticsCounterList& list = *recorder.Counters[0];
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->ID, 5);
  EXPECT_EQ(list[0]->Value, 17);
  EXPECT_EQ(list[0]->Name, "Entradas");
  EXPECT_EQ(list[0]->Position, (TRect{1, 2, 30, 40}));
  // caGreen comes through as the colour value 32768.
  EXPECT_EQ(list[0]->Color, 32768);
  // The list's size comes from the counter's reference width and height.
  EXPECT_EQ(list.Width, 720);
  EXPECT_EQ(list.Height, 480);
}

TEST_F(VCAReaderTest, EachSectionIsSearchedFromWhereThePreviousOneEnded) {
  Start();
  // vca_hdr found, no objects: events are searched from the start and found before it.
  Feed("<vca><events>" + ZoneEvent(1, 0, 4, 7) + "</events>" + Hdr(0) + "</vca>");
  EXPECT_EQ(recorder.Events.size(), 1u);
  // objects found: events before them are not seen; counts, searched from the start again
  // since no events were found, are.
  Feed("<vca><events>" + ZoneEvent(2, 0, 4, 7) + "</events>" + Hdr(0) + "<objects></objects>" +
       "<counts><count><id>5</id><val>1</val></count></counts></vca>");
  // The events before the objects section are not seen again.
  EXPECT_EQ(recorder.Events.size(), 1u);
  EXPECT_EQ(recorder.Objects.size(), 1u);
  EXPECT_EQ(recorder.Counters.size(), 1u);
}

TEST_F(VCAReaderTest, DamagedMetadataKeepsWhatCameBeforeTheDamage) {
  Start();
  const std::string full = Block(Object(1) + Object(2));
  // Capturing stderr checks that parser errors from the damaged blocks are not printed.
  testing::internal::CaptureStderr();
  // Cuts twelve characters past the start of the second object, leaving the objects section
  // unclosed.
  Feed(full.substr(0, full.find("<object>", full.find("<object>") + 1) + 12));  // cut inside the second
  Feed("<vca><<<>>>");
  // A hundred zero bytes, reported as 100 long.
  Feed(std::string(100, '\0'), 100);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Each damaged picture still gives its zone report.
  EXPECT_EQ(recorder.ZoneReports, 3);
  // No objects report: in the cut block the objects section never closes.
  EXPECT_TRUE(recorder.Objects.empty());
}

TEST_F(VCAReaderTest, ReportedLengthIsClampedToTheBuffer) {
  Start();
  std::string xml = Block(Object(1));
  // The block is followed by zeros, and the reader still finds the object.
  Feed(xml, 60000);  // the block and zeros after it, up to 51200
  ASSERT_EQ(recorder.Objects.size(), 1u);
  // A length of 0 means nothing is read, so no objects are reported.
  Feed(xml, 0);
  EXPECT_EQ(recorder.ZoneReports, 2);
  EXPECT_EQ(recorder.Objects.size(), 1u);
}

TEST_F(VCAReaderTest, AnEmptyBlockDoesNotRepeatTheLastOne) {
  Start();
  Feed(Block(Object(1), ZoneEvent(1, 0, 4, 1)));
  // An empty string and a block of spaces carry nothing to report.
  Feed("", 0);
  Feed(std::string(20, ' '));
  // Only the first block reported its objects and events.
  EXPECT_EQ(recorder.Objects.size(), 1u);
  EXPECT_EQ(recorder.Events.size(), 1u);
}

TEST(VCATokenListTest, SearchesLookAtTheirRangeOnly) {
  TVCATokenList tokens;
  for (const char* t : {"a", "b", "5", "/b", "B", "/a", "c", "/c"}) tokens.Add(t);
  int start = 0, end = 0;
  // Names match whatever their case, and the range is clamped to the list; end is the index of
  // "/a".
  EXPECT_TRUE(tokens.FindVCAElement("A", -5, 99, start, end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  EXPECT_FALSE(tokens.FindVCAElement("b", 2, 7, start, end));  // "B" at 4 has no later "/b"
  EXPECT_FALSE(tokens.FindVCAElement("c", 0, 6, start, end));  // its end lies past the range
  int32_t value = 0;
  // The integer is the token right after the name, "5" at index 2.
  EXPECT_TRUE(tokens.ReadVCAElementInteger("b", 0, 7, value));
  EXPECT_EQ(value, 5);
  std::string_view text;
  EXPECT_FALSE(tokens.ReadVCAElementText("b", 4, 4, text));  // the name is the range's last token
  EXPECT_TRUE(tokens.ReadVCAElementText("b", 4, 7, text));
  // The text is whatever token follows the name, here "/a".
  EXPECT_EQ(text, "/a");
  // The token after "c" is its own closing tag, so the element counts as empty.
  EXPECT_FALSE(tokens.ReadVCAElementText("c", 0, 7, text));  // empty element
  EXPECT_FALSE(tokens.ReadVCAElementText("x", 0, 7, text));
}

TEST(VCATokenListTest, IntegersAreDecimalWithAnOptionalSign) {
  const std::pair<const char*, bool> cases[] = {{"12", true},  {"-12", true}, {"+12", true}, {"", false},
                                                {" 1", false}, {"1 ", false}, {"0x10", false}, {"+-1", false},
                                                {"2147483648", false}, {"-2147483648", true},
                                                {"2147483647", true}, {"-", false}, {"1a", false}};
  for (const auto& [text, ok] : cases) {
    TVCATokenList tokens;
    tokens.Add("v");
    tokens.Add(text);
    int32_t value = 0;
    // The range 0 to 1 holds the name at 0 and the value at 1.
    EXPECT_EQ(tokens.ReadVCAElementInteger("v", 0, 1, value), ok) << text;
  }
}

TEST(VCATokenListTest, SaxPassGivesOneTokenPerCallback) {
  xmlInitParser();
  TVCATokenList tokens;
  const std::string xml = "<?xml version=\"1.0\"?><v:a xmlns:v=\"urn:x\"><b>x &amp; y</b><c/></v:a>";
  BuildVCATokens({reinterpret_cast<const uint8_t*>(xml.data()), xml.size()}, tokens);
  std::vector<std::string> got;
  for (int i = 0; i < tokens.Count(); ++i) got.emplace_back(tokens.Token(i));
  // The prefix is dropped, the entity splits the text into three tokens, a self-closing element
  // gives an open and a close token, and the declaration gives none.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "x ", "&", " y", "/b", "c", "/c", "/a"}));
}

}  // namespace
}  // namespace ostravix

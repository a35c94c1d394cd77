/*
 * Tests the engine over the analytics library against a library, loaded from the program folder,
 * that records every call, exposes each instance it created, and fires queued cues during the next
 * picture. The fixture binds that library for the test and resets its state in SetUp. It makes
 * engines whose reports a Recorder copies, and destroys those engines before the binding is put
 * back. The tests cover the coordinate and time conversions, the zones handed over at Initialize,
 * the events, objects and status from each picture, picture input, the error answers, and when the
 * binding keeps a library.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/module_info.h"
#include "server/quorvane/quorvane_engine.h"
#include "server/quorvane/quorvane_library.h"
#include "server/quorvane/tests/fixtures/qrv_analytics_fake.h"
#include "server/service/engine_libraries.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

using test::QRVFakeCue;
using test::QRVFakeInstance;
using test::QRVFakeState;
using test::QRVFakeZone;

// A zone drawn on a RefW x RefH picture with the given rules active.
TAnalyticsQuorvaneZone MakeZone(int32_t ID, const String& Name, TPointArray Points, bool Abandoned, bool Removed,
                                int32_t RefW = 640, int32_t RefH = 480) {
  TAnalyticsQuorvaneZone zone;
  zone.ID = ID;
  zone.Name = Name;
  zone.Points = std::move(Points);
  zone.XWidthRef = RefW;
  zone.YHeightRef = RefH;
  zone.Rules.AbandonedObjectsRule.Active = Abandoned;
  // Three seconds, which reaches the library as 3000 milliseconds in the abandoned zone's
  // AlarmTime.
  zone.Rules.AbandonedObjectsRule.AbandonedObjectsTime = 3;
  zone.Rules.RemovedObjectsRule.Active = Removed;
  zone.Rules.RemovedObjectsRule.AlarmTime = 5;
  return zone;
}

// A callback the fake fires during the next picture; Box as the library passes it.
QRVFakeCue Cue(QRVFakeCue::TKind Kind, TQRVRect Box = {}, int32_t ZoneID = 0) {
  QRVFakeCue cue;
  cue.Kind = Kind;
  cue.Box = Box;
  cue.ZoneID = ZoneID;
  return cue;
}

// Drawn on the default 640 x 480 reference; on the 320 x 240 analysis picture it becomes {160,
// 180}, {310, 180}, {310, 10}, {160, 10}.
const TPointArray kDoor{{320, 120}, {620, 120}, {620, 460}, {320, 460}};

std::unique_ptr<TAnalyticsEngineConfigurationDataQuorvane> Wrap(std::vector<TAnalyticsQuorvaneZone> Zones,
                                                                 bool Face = false) {
  // The configuration owns the zones; callers pass .get() to Initialize and keep the unique_ptr
  // alive for the call.
  auto config = std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
  config->Data.Zones.Zones = std::move(Zones);
  config->Data.FaceDetect.Active = Face;
  return config;
}

// Copies of what an engine reported, with the order of the notices.
struct Recorder {
  std::vector<std::string> Notices;  // "ready", "zones", "objects", "event"
  std::vector<std::unique_ptr<TAnalyticsZoneList>> Zones;
  std::vector<std::unique_ptr<TAnalyticsObjectsList>> Objects;
  std::vector<std::unique_ptr<TAnalyticsEvent>> Events;

  // Each handler copies the list or event it is given by reference, so the record does not depend
  // on the engine's objects after the callback returns; Notices keeps the order across all four
  // kinds.
  void Attach(TAnalyticsEngine& Engine) {
    Engine.OnReady = [this](TAnalyticsEngine*) { Notices.push_back("ready"); };
    Engine.OnZones = [this](TAnalyticsEngine*, const TAnalyticsZoneList& List) {
      Notices.push_back("zones");
      Zones.push_back(std::make_unique<TAnalyticsZoneList>());
      Zones.back()->Assign(&List);
    };
    Engine.OnObjects = [this](TAnalyticsEngine*, const TAnalyticsObjectsList& List) {
      Notices.push_back("objects");
      Objects.push_back(std::make_unique<TAnalyticsObjectsList>());
      Objects.back()->Assign(&List);
    };
    Engine.OnEvent = [this](TAnalyticsEngine*, const TAnalyticsEvent& Event) {
      Notices.push_back("event");
      // The copy is made of the event's own type, so PictureEvent can cast it back later.
      Events.push_back(CreateAnalyticsEventByType(Event.GetEventType()));
      Events.back()->Assign(Event, true);
    };
  }
  const TAnalyticsPictureEvent& PictureEvent(size_t i) const {
    // A reference dynamic_cast throws std::bad_cast when the event is not a picture event, and at
    // throws when i is past the end, so a wrong count fails the test.
    return dynamic_cast<const TAnalyticsPictureEvent&>(*Events.at(i));
  }
};

// The fake library stood in for the process's binding, reset; the engines made by the test
// are destroyed before the binding is put back.
class QuorvaneEngineTest : public ::testing::Test {
protected:
  // ScopedBinding points the binding returned by AnalyticsLibrary at the named file for the
  // fixture's life; a subclass passes another build of the library.
  explicit QuorvaneEngineTest(const char* library = "QRVAnalyticsFake.dll") : binding_(AnalyticsLibrary(), library) {}

  void SetUp() override {
    // Fails the test when that file did not load or was refused by the required-entries check.
    ASSERT_TRUE(IsAnalyticsLibraryLoaded()) << "the fake library is built into the program folder";
    // The shared state is reached through the library's own export, and Reset clears whatever an
    // earlier test left in it.
    const auto get = reinterpret_cast<test::TQRVFakeGetState>(GetProcAddress(AnalyticsLibrary().Handle(), "QRVFakeGetState"));
    ASSERT_NE(get, nullptr);
    fake = get();
    fake->Reset();
  }

  TAnalyticsEngineQuorvane& NewEngine() {
    // The vector holds unique_ptrs, so the references handed out stay valid as it grows; every
    // engine reports to the one recorder.
    engines_.push_back(std::make_unique<TAnalyticsEngineQuorvane>());
    recorder.Attach(*engines_.back());
    return *engines_.back();
  }

  TAnalyticsEngineQuorvane& Initialized(std::vector<TAnalyticsQuorvaneZone> Zones, bool Face = false) {
    TAnalyticsEngineQuorvane& engine = NewEngine();
    // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(engine.Initialize(Wrap(std::move(Zones), Face).get()), aeOK);
    return engine;
  }

  QRVFakeInstance& Instance(const TAnalyticsEngineQuorvane& Engine) const {
    // LibraryHandle is what the library's QRVAnalyticsCreate returned, which for this library is
    // its QRVFakeInstance.
    return *reinterpret_cast<QRVFakeInstance*>(Engine.LibraryHandle());
  }

  // Feeds one uniform 320 x 240 picture.
  void Feed(TAnalyticsEngineQuorvane& Engine) {
    // 320 x 240 at 24 bits is the analysis size, so the engine copies it rather than resampling
    // it.
    TFastDIB picture(320, 240, 24);
    TAnalyticsInputData input{&picture};
    ASSERT_EQ(Engine.InputData(input), aeOK);
  }

  test::ScopedBinding<TQRVAnalyticsEntries> binding_;
  QRVFakeState* fake = nullptr;
  Recorder recorder;
  // Members are destroyed in reverse order of declaration, so engines_ goes first and each engine
  // destroys its instance while the test library is still bound.
  std::vector<std::unique_ptr<TAnalyticsEngineQuorvane>> engines_;
};

struct PointCase {
  TPoint drawn;
  int32_t refW, refH;
  TQRVPoint expected;
};

// X is drawn X * 320 / RefW and Y is |drawn Y * 240 / RefH - 240|, both truncated toward zero and
// clamped to 32 bits; {320, 120} on 640 x 480 gives 160 and |60 - 240| = 180.
TEST(QuorvaneLibraryPoint, ScalesTruncatesCountsRowsFromTheBottomAndClamps) {
  const PointCase cases[] = {
      {{320, 120}, 640, 480, {160, 180}},
      {{0, 0}, 320, 240, {0, 240}},
      {{320, 240}, 320, 240, {320, 0}},
      {{1, 1}, 3, 3, {106, 160}},        // 320/3 = 106.67 and 240/3 = 80 truncate
      {{-1, -1}, 3, 7, {-106, 274}},     // toward zero: -106, -34; |-34 - 240| = 274
      {{100, 100}, -100, -100, {-320, 480}},
      {{INT_MAX, INT_MAX}, 1, 1, {INT_MAX, INT_MAX}},
      {{INT_MIN, INT_MIN}, 1, 1, {INT_MIN, INT_MAX}},
      {{INT_MIN, INT_MIN}, -1, -1, {INT_MAX, INT_MAX}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.drawn.X) + "," + std::to_string(c.drawn.Y));
    const TQRVPoint p = TAnalyticsEngineQuorvane::LibraryPoint(c.drawn, c.refW, c.refH);
    EXPECT_EQ(p.X, c.expected.X);
    EXPECT_EQ(p.Y, c.expected.Y);
  }
}

// Seconds times 1000, clamped to int32 both ways: 2147483 seconds gives 2147483000, and one second
// more would overflow, so it gives INT_MAX.
TEST(QuorvaneAlarmTime, IsMillisecondsClampedTo32Bits) {
  EXPECT_EQ(TAnalyticsEngineQuorvane::AlarmMilliseconds(3), 3000);
  EXPECT_EQ(TAnalyticsEngineQuorvane::AlarmMilliseconds(0), 0);
  EXPECT_EQ(TAnalyticsEngineQuorvane::AlarmMilliseconds(2147483), 2147483000);
  EXPECT_EQ(TAnalyticsEngineQuorvane::AlarmMilliseconds(2147484), INT_MAX);  // past 24.8 days
  EXPECT_EQ(TAnalyticsEngineQuorvane::AlarmMilliseconds(INT_MAX), INT_MAX);
  EXPECT_EQ(TAnalyticsEngineQuorvane::AlarmMilliseconds(INT_MIN), INT_MIN);
}

TEST_F(QuorvaneEngineTest, InitializeHandsTheZonesToTheLibraryInItsCoordinates) {
  // Drawn on the 320 x 240 reference itself, so only the row flip applies: {0, 0} becomes {0, 240}
  // and {320, 240} becomes {320, 0}.
  auto removed = MakeZone(9, "Shelf", {{0, 0}, {320, 240}}, false, true, 320, 240);
  // INT_MAX seconds must clamp to INT_MAX milliseconds rather than wrap.
  removed.Rules.RemovedObjectsRule.AlarmTime = INT_MAX;
  auto door = MakeZone(7, "Door", kDoor, true, false);
  door.Rules.AbandonedObjectsRule.IntersectArea = true;
  door.Rules.AbandonedObjectsRule.ObjectSize.Max = {1, 2, 3, 4};  // not handed on: the library's limits
  TAnalyticsEngineQuorvane& engine = Initialized({door, removed});

  EXPECT_EQ(engine.Configuration()->Width, 320);
  EXPECT_EQ(engine.Configuration()->Height, 240);
  EXPECT_EQ(engine.WorkPicture().Width(), 320);
  EXPECT_EQ(engine.WorkPicture().Height(), 240);  // bottom-up
  EXPECT_EQ(engine.WorkPicture().BitCount(), 24);
  // Abandoned-object zones go through the foreign-objects calls and removed-object zones through
  // the missing-objects calls, each activation before its configuration, all after the instance
  // and segmentation.
  const std::vector<std::string> calls{"QRVAnalyticsCreate",     "SetSegmentationConfiguration",
                                       "ActivateForeignObjects", "SetForeignObjectsConfiguration",
                                       "ActivateMissingObjects", "SetMissingObjectsConfiguration"};
  EXPECT_EQ(fake->Calls, calls);

  const QRVFakeInstance& lib = Instance(engine);
  // The engine is the instance's user pointer, and Objects is set.
  EXPECT_EQ(lib.User, &engine);
  EXPECT_NE(lib.Objects, nullptr);
  EXPECT_EQ(lib.Width, 320);
  EXPECT_EQ(lib.Height, 240);
  ASSERT_EQ(lib.AbandonedZones.size(), 1u);
  const QRVFakeZone& a = lib.AbandonedZones[0];
  EXPECT_EQ(a.ZoneID, 7);
  // The 3 seconds from MakeZone become 3000 milliseconds, and IntersectArea true becomes 1.
  EXPECT_EQ(a.AlarmTime, 3000);
  EXPECT_EQ(a.Intersect, 1);
  const TQRVRect none{};
  // The client's ObjectSize.Max of {1, 2, 3, 4} is not passed on: both limits reach the library
  // zero-filled.
  EXPECT_EQ(std::memcmp(&a.ObjectSize.Max, &none, sizeof none), 0);
  EXPECT_EQ(std::memcmp(&a.ObjectSize.Min, &none, sizeof none), 0);
  // kDoor scaled by 320/640 and 240/480 with rows counted from the bottom: {620, 460} becomes
  // {310, 240 - 230 = 10}.
  const std::vector<std::pair<int, int>> doorPoints{{160, 180}, {310, 180}, {310, 10}, {160, 10}};
  ASSERT_EQ(a.Points.size(), doorPoints.size());
  for (size_t i = 0; i < doorPoints.size(); ++i) {
    EXPECT_EQ(a.Points[i].X, doorPoints[i].first) << i;
    EXPECT_EQ(a.Points[i].Y, doorPoints[i].second) << i;
  }
  ASSERT_EQ(lib.RemovedZones.size(), 1u);
  EXPECT_EQ(lib.RemovedZones[0].ZoneID, 9);
  EXPECT_EQ(lib.RemovedZones[0].AlarmTime, INT_MAX);
  ASSERT_EQ(lib.RemovedZones[0].Points.size(), 2u);
  EXPECT_EQ(lib.RemovedZones[0].Points[0].Y, 240);
  EXPECT_EQ(lib.RemovedZones[0].Points[1].X, 320);
  EXPECT_EQ(lib.RemovedZones[0].Points[1].Y, 0);

  // The client's lists: in the drawn coordinates, sized by the first zone's picture.
  ASSERT_EQ(engine.Zones().Count(), 2);
  EXPECT_EQ(engine.Zones()[0].Name, "Door");
  EXPECT_EQ(engine.Zones()[1].Name, "Shelf");
  // AnalyticsZones keeps the drawn coordinates and takes Width and Height from the first zone's
  // reference, 640 x 480 for Door, not from the analysis size.
  const TAnalyticsZoneList& shown = engine.AnalyticsZones();
  ASSERT_EQ(shown.Count(), 2);
  EXPECT_EQ(shown.Width, 640);
  EXPECT_EQ(shown.Height, 480);
  EXPECT_EQ(shown[0]->ID, 7);
  EXPECT_EQ(shown[0]->ZoneStyle, azsPolygon);
  EXPECT_EQ(shown[0]->Position, kDoor);
}

TEST_F(QuorvaneEngineTest, ZonesWithoutAReferenceSizeAreLeftOutAndCountedOnOneLine) {
  // Only zones with an active rule and a zero reference side are named as dropped; Idle has zeros
  // but no rule, so it is neither kept nor reported.
  const auto before = MakeZone(1, "Before", kDoor, true, false);
  auto broken = MakeZone(42, "Broken", kDoor, true, true);
  broken.XWidthRef = 0;
  auto flat = MakeZone(43, "Flat", kDoor, false, true);
  flat.YHeightRef = 0;
  auto idle = MakeZone(44, "Idle", kDoor, false, false, 0, 0);  // no active rule: nothing to say
  const auto after = MakeZone(2, "After", kDoor, false, true, 320, 240);

  ::testing::internal::CaptureStderr();
  TAnalyticsEngineQuorvane& engine = Initialized({before, broken, flat, idle, after});
  const std::string said = ::testing::internal::GetCapturedStderr();

  // All dropped zones share one line, their IDs in configuration order; the kept zones keep their
  // order, and the first kept one still sets the 640 x 480 list size.
  EXPECT_EQ(said, "QRVAnalytics engine: 2 zones left out, their reference width or height is 0: IDs 42, 43\n");
  ASSERT_EQ(engine.Zones().Count(), 2);
  EXPECT_EQ(engine.Zones()[0].ID, 1);
  EXPECT_EQ(engine.Zones()[1].ID, 2);
  ASSERT_EQ(engine.AnalyticsZones().Count(), 2);
  EXPECT_EQ(engine.AnalyticsZones().Width, 640);
  const QRVFakeInstance& lib = Instance(engine);
  ASSERT_EQ(lib.AbandonedZones.size(), 1u);
  EXPECT_EQ(lib.AbandonedZones[0].ZoneID, 1);
  ASSERT_EQ(lib.RemovedZones.size(), 1u);
  EXPECT_EQ(lib.RemovedZones[0].ZoneID, 2);
  EXPECT_EQ(lib.RemovedZones[0].Points[0].X, 320);  // drawn on 320 x 240: unscaled
  // Dropping zones does not fail the session.
  EXPECT_TRUE(engine.Initialized());
}

TEST_F(QuorvaneEngineTest, NoActiveRuleAndFaceOffConfigureNothingAndReportEmptyZoneLists) {
  // With every rule and face detection off, nothing past the instance and segmentation is
  // configured.
  TAnalyticsEngineQuorvane& engine = Initialized({MakeZone(7, "Door", kDoor, false, false)});
  const std::vector<std::string> calls{"QRVAnalyticsCreate", "SetSegmentationConfiguration"};
  EXPECT_EQ(fake->Calls, calls);
  // Each picture still brings a zone list notice, empty and sized 0 x 0 because no zone is listed.
  for (int i = 0; i < 3; ++i) Feed(engine);
  ASSERT_EQ(recorder.Zones.size(), 3u);
  for (const auto& list : recorder.Zones) {
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Width, 0);
    EXPECT_EQ(list->Height, 0);
  }
  EXPECT_TRUE(recorder.Events.empty());
}

TEST_F(QuorvaneEngineTest, AZoneWithBothRulesIsListedTwiceInEachList) {
  // Each active rule lists the zone once, so two rules give two entries with the same ID and name.
  TAnalyticsEngineQuorvane& engine = Initialized({MakeZone(7, "Door", kDoor, true, true)});
  ASSERT_EQ(engine.Zones().Count(), 2);
  EXPECT_EQ(engine.Zones()[0].ID, 7);
  EXPECT_EQ(engine.Zones()[1].ID, 7);
  ASSERT_EQ(engine.AnalyticsZones().Count(), 2);
  EXPECT_EQ(engine.AnalyticsZones()[1]->Name, "Door");
  Feed(engine);
  ASSERT_EQ(recorder.Zones.size(), 1u);
  EXPECT_EQ(recorder.Zones[0]->Count(), 2);
}

TEST_F(QuorvaneEngineTest, EventsCarryTheUprightBoxTheZoneNameAndOneSharedCounter) {
  // Zone 7 appears twice, Door with the abandoned rule and Door again with the removed rule, after
  // Hall with ID 3.
  TAnalyticsEngineQuorvane& engine = Initialized({MakeZone(3, "Hall", kDoor, true, false),
                                                  MakeZone(7, "Door", kDoor, true, false),
                                                  MakeZone(7, "Door again", kDoor, false, true)},
                                                 /*Face=*/true);
  // Cue boxes are in the library's rows from the bottom of the 240-row picture; the last cue names
  // zone 99, which no zone has.
  fake->Cues.push_back(Cue(QRVFakeCue::Abandoned, {10, 200, 50, 150}, 7));
  fake->Cues.push_back(Cue(QRVFakeCue::Removed, {0, 240, 320, 0}, 7));
  fake->Cues.push_back(Cue(QRVFakeCue::Face, {100, 190, 140, 140}));
  fake->Cues.push_back(Cue(QRVFakeCue::Abandoned, {1, 2, 3, 4}, 99));
  const TDateTime before = Now();
  Feed(engine);
  const TDateTime after = Now();

  ASSERT_EQ(recorder.Events.size(), 4u);
  // Each event's rectangle turns every Y into 240 minus it, in place: {10, 200, 50, 150} becomes
  // {10, 40, 50, 90}, and {1, 2, 3, 4} becomes {1, 238, 3, 236} without reordering.
  const struct {
    uint8_t type;
    String zone;
    TRect rect;
  } expected[] = {
      {11, "Door", {10, 40, 50, 90}},
      {12, "Door", {0, 0, 320, 240}},
      {13, "", {100, 50, 140, 100}},
      {11, "", {1, 238, 3, 236}},  // no zone with that ID: no name
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TAnalyticsPictureEvent& event = recorder.PictureEvent(i);
    EXPECT_EQ(event.GetEventType(), expected[i].type);
    // IDs count 1 to 4 across abandoned, removed and face events alike, in the order the library
    // fired them.
    EXPECT_EQ(event.ID, int32_t(i + 1));
    // Both zone 7 events carry Door, the first zone listed with that ID, even the removed-object
    // event whose rule belongs to Door again.
    EXPECT_EQ(event.ZoneName, expected[i].zone);
    EXPECT_EQ(event.ObjectClass, "");
    EXPECT_EQ(event.Status, 4);
    EXPECT_EQ(event.FRect, expected[i].rect);
    // Start and end are the same moment, which lies between the Now() readings taken around Feed.
    EXPECT_EQ(event.StartTime, event.EndTime);
    EXPECT_GE(event.StartTime.Value, before.Value);
    EXPECT_LE(event.StartTime.Value, after.Value);
  }
  // Pictures: the analysed frame for objects, the face's cut-out for a face.
  EXPECT_EQ(test::DecodeJPEG(recorder.PictureEvent(0).FJPEGData).width, 320);
  EXPECT_EQ(test::DecodeJPEG(recorder.PictureEvent(1).FJPEGData).height, 240);
  // The face picture has the box's size: 140 - 100 = 40 wide and 190 - 140 = 50 high.
  const test::DecodedJPEG face = test::DecodeJPEG(recorder.PictureEvent(2).FJPEGData);
  EXPECT_EQ(face.width, 40);
  EXPECT_EQ(face.height, 50);

  // The counter goes on across frames.
  fake->Cues.push_back(Cue(QRVFakeCue::Face, {0, 40, 20, 0}));
  Feed(engine);
  ASSERT_EQ(recorder.Events.size(), 5u);
  // Nothing resets the counter between pictures, so the fifth event gets ID 5.
  EXPECT_EQ(recorder.Events[4]->ID, 5);
}

TEST_F(QuorvaneEngineTest, TheFacePictureIsCutFromTheAnalysedFrame) {
  TAnalyticsEngineQuorvane& engine = Initialized({}, /*Face=*/true);
  // The quadrant picture has red top-left, blue bottom-left and green top-right.
  TFastDIB quadrants = test::QuadrantPicture(320, 240);
  TAnalyticsInputData input{&quadrants};
  // A box in the top-left quadrant (red), in the library's rows from the bottom.
  fake->Cues.push_back(Cue(QRVFakeCue::Face, {16, 224, 80, 160}));
  ASSERT_EQ(engine.InputData(input), aeOK);
  ASSERT_EQ(recorder.Events.size(), 1u);
  // Rows 224 and 160 from the bottom become 16 and 80 from the top, and the cut-out is 80 - 16 =
  // 64 square.
  EXPECT_EQ(recorder.PictureEvent(0).FRect, (TRect{16, 16, 80, 80}));
  const test::DecodedJPEG face = test::DecodeJPEG(recorder.PictureEvent(0).FJPEGData);
  ASSERT_EQ(face.width, 64);
  ASSERT_EQ(face.height, 64);
  const test::Colour centre = face.At(32, 32);
  // Channel 2 high and channels 0 and 1 low at the centre show the cut came from the red quadrant
  // of the analysed frame.
  EXPECT_GT(centre[2], 200);
  EXPECT_LT(centre[0], 60);
  EXPECT_LT(centre[1], 60);
}

TEST_F(QuorvaneEngineTest, WithoutTheJPEGLibraryEventsGoOutWithoutAPicture) {
  TAnalyticsEngineQuorvane& engine = Initialized({MakeZone(7, "Door", kDoor, true, false)}, /*Face=*/true);
  // The single-argument ScopedBinding leaves the JPEG library unbound for the rest of the test.
  test::ScopedBinding absent(CodecJPEGLibrary());
  fake->Cues.push_back(Cue(QRVFakeCue::Abandoned, {10, 200, 50, 150}, 7));
  fake->Cues.push_back(Cue(QRVFakeCue::Face, {100, 190, 140, 140}));
  Feed(engine);
  ASSERT_EQ(recorder.Events.size(), 2u);
  // Events still go out, numbered as usual, with an empty JPEG field and the rectangle unchanged.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(recorder.Events[i]->ID, int32_t(i + 1));
    EXPECT_TRUE(recorder.PictureEvent(i).FJPEGData.empty());
  }
  EXPECT_EQ(recorder.PictureEvent(0).FRect, (TRect{10, 40, 50, 90}));
}

TEST_F(QuorvaneEngineTest, StatusFollowsTheLibrarysAnswersWithOneReadyNoticeAfterTheFirstZoneList) {
  TAnalyticsEngineQuorvane& engine = Initialized({MakeZone(7, "Door", kDoor, true, false)});
  // One library answer per picture; with these answers, 4 leaves the status at 1, and 1 or 0 bring
  // 2.
  fake->Answers = {4, 4, 1, 0, 1, 4};
  const uint8_t statuses[] = {1, 1, 2, 2, 2, 1};
  for (uint8_t status : statuses) {
    Feed(engine);
    EXPECT_EQ(engine.Status(), status);
  }
  // The ready notice comes once, straight after the first zone list, and is not repeated later.
  const std::vector<std::string> notices{"zones", "ready", "zones"};
  EXPECT_EQ(recorder.Notices, notices);
}

TEST_F(QuorvaneEngineTest, AnExceptionInsideTheLibraryCallIsSwallowed) {
  TAnalyticsEngineQuorvane& engine = Initialized({});
  // The answer of 4 sets status 1 first, so the unchanged status after the raise shows the failing
  // picture left the status alone and sent no notice.
  fake->Answers = {4};
  Feed(engine);
  fake->Cues.push_back(Cue(QRVFakeCue::Raise));
  Feed(engine);
  EXPECT_EQ(engine.Status(), 1);
  EXPECT_TRUE(recorder.Notices.empty());
}

TEST_F(QuorvaneEngineTest, AnInputOfTheAnalysisSizeIsCopiedAnyOtherResampled) {
  TAnalyticsEngineQuorvane& engine = Initialized({});
  // Top-down, every byte different from its neighbours: it lands bottom-up, byte for byte.
  TFastDIB topDown(320, -240, 24);
  for (int y = 0; y < 240; ++y) {
    // x * 7 + y * 13, taken modulo 256, differs between neighbours, so a row that is off by one or
    // copied reversed shows up.
    for (int x = 0; x < 960; ++x) topDown.PictureRow(y)[x] = uint8_t(x * 7 + y * 13);
  }
  TAnalyticsInputData input{&topDown};
  ASSERT_EQ(engine.InputData(input), aeOK);
  EXPECT_EQ(fake->LastWidth, 320);
  EXPECT_EQ(fake->LastHeight, 240);
  ASSERT_EQ(fake->LastPicture.size(), size_t(960 * 240));
  for (int row = 0; row < 240; ++row) {
    // The library's row r is the top-down row 239 - r, each 320 * 3 = 960 bytes with no padding.
    ASSERT_EQ(std::memcmp(fake->LastPicture.data() + row * 960, topDown.PictureRow(239 - row), 960), 0) << row;
  }

  // 640 x 480 quadrants: resampled to 320 x 240, upright, the bottom-left blue first.
  TFastDIB large = test::QuadrantPicture(640, 480);
  input.Bitmap = &large;
  ASSERT_EQ(engine.InputData(input), aeOK);
  EXPECT_EQ(fake->LastWidth, 320);
  EXPECT_EQ(fake->LastHeight, 240);
  // Row 10 from the bottom at x 10 lies in the bottom-left quadrant and row 230 at x 300 in the
  // top-right, so the resampled picture is both scaled and flipped.
  const uint8_t* bottomLeft = fake->LastPicture.data() + 10 * 960 + 10 * 3;
  EXPECT_EQ(test::Colour({bottomLeft[0], bottomLeft[1], bottomLeft[2]}), test::kBlue);
  const uint8_t* topRight = fake->LastPicture.data() + 230 * 960 + 300 * 3;
  EXPECT_EQ(test::Colour({topRight[0], topRight[1], topRight[2]}), test::kGreen);
}

TEST_F(QuorvaneEngineTest, ObjectsAreReportedUprightOnTheAnalysisSize) {
  TAnalyticsEngineQuorvane& engine = Initialized({});
  QRVFakeCue objects = Cue(QRVFakeCue::Objects);
  // Object boxes swap the two Y fields as they flip, unlike events: {10, 20, 30, 40} gives top 240
  // - 40 = 200 and bottom 240 - 20 = 220, and the full-frame box stays {0, 240, 320, 0}.
  objects.Boxes = {{10, 20, 30, 40}, {0, 240, 320, 0}};
  fake->Cues.push_back(objects);
  Feed(engine);
  ASSERT_EQ(recorder.Objects.size(), 1u);
  const TAnalyticsObjectsList& list = *recorder.Objects[0];
  // The list is sized by the analysis picture, not by any zone's reference.
  EXPECT_EQ(list.Width, 320);
  EXPECT_EQ(list.Height, 240);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->Position, (TRect{10, 200, 30, 220}));
  EXPECT_EQ(list[1]->Position, (TRect{0, 240, 320, 0}));
  // Objects are reported before the zone list, and ready follows the first zone list.
  const std::vector<std::string> notices{"objects", "zones", "ready"};
  EXPECT_EQ(recorder.Notices, notices);
}

TEST_F(QuorvaneEngineTest, FaceDetectionLoadsTheCascadeFromTheProgramFolder) {
  // With face detection off it is never activated, so the instance has no face detector.
  TAnalyticsEngineQuorvane& off = Initialized({});
  EXPECT_FALSE(fake->Called("ActivateFaceDetect"));
  EXPECT_EQ(Instance(off).Face, nullptr);
  TAnalyticsEngineQuorvane& on = Initialized({}, /*Face=*/true);
  EXPECT_TRUE(fake->Called("ActivateFaceDetect"));
  EXPECT_NE(Instance(on).Face, nullptr);
  // The cascade path is the program folder followed by FaceDetection.xml.
  EXPECT_EQ(Instance(on).CascadePath, GetApplicationFolder() + "FaceDetection.xml");
}

TEST_F(QuorvaneEngineTest, OperationsOutOfOrderAnswerTheirErrors) {
  TAnalyticsEngineQuorvane& engine = NewEngine();
  TFastDIB picture(320, 240, 24);
  TAnalyticsInputData input{&picture};
  // Before Initialize, input is refused without touching the library.
  EXPECT_EQ(engine.InputData(input), aeNotInitialized);
  // A null or foreign configuration class throws instead of answering a code, and neither reaches
  // the library.
  EXPECT_THROW(engine.Initialize(nullptr), EInvalidConfigurationDataClass);
  TAnalyticsEngineConfigurationDataVCA vca;
  EXPECT_THROW(engine.Initialize(&vca), EInvalidConfigurationDataClass);
  EXPECT_TRUE(fake->Calls.empty());

  const auto config = Wrap({});
  ASSERT_EQ(engine.Initialize(config.get()), aeOK);
  // A second Initialize creates no second instance: the calls stay at QRVAnalyticsCreate and
  // SetSegmentationConfiguration.
  EXPECT_EQ(engine.Initialize(config.get()), aeAlreadyInitialized);
  EXPECT_EQ(fake->Calls.size(), 2u);  // one instance
  input.Bitmap = nullptr;
  // A missing bitmap is refused after initialization.
  EXPECT_EQ(engine.InputData(input), aeInvalidBitmap);

  // The instance goes with the engine.
  QRVFakeInstance& lib = Instance(engine);
  // Clearing engines_ destroys the engine, which destroys its library instance as the last call.
  engines_.clear();
  EXPECT_TRUE(lib.Destroyed);
  EXPECT_EQ(fake->Calls.back(), "QRVAnalyticsDestroy");
}

TEST_F(QuorvaneEngineTest, ALibraryWithoutAnInstanceRefusesTheSession) {
  // QRVAnalyticsCreate gives no instance, so Initialize answers aeLibraryError and configures
  // nothing else.
  fake->RefuseInstances = true;
  TAnalyticsEngineQuorvane& engine = NewEngine();
  EXPECT_EQ(engine.Initialize(Wrap({MakeZone(7, "Door", kDoor, true, false)}).get()), aeLibraryError);
  EXPECT_FALSE(engine.Initialized());
  const std::vector<std::string> calls{"QRVAnalyticsCreate"};
  EXPECT_EQ(fake->Calls, calls);
  engines_.clear();
  // With no instance, destroying the engine makes no QRVAnalyticsDestroy call.
  EXPECT_EQ(fake->Calls, calls);  // no instance to destroy
}

TEST_F(QuorvaneEngineTest, WithoutTheLibraryEverySessionIsRefused) {
  TAnalyticsEngineQuorvane& engine = NewEngine();
  // Unbinding after the engine exists refuses both calls; InputData answers
  // aeLibraryNotInitialized, not aeNotInitialized, so the library is checked first.
  test::ScopedBinding absent(AnalyticsLibrary());
  EXPECT_EQ(engine.Initialize(Wrap({}).get()), aeLibraryNotInitialized);
  TFastDIB picture(320, 240, 24);
  TAnalyticsInputData input{&picture};
  EXPECT_EQ(engine.InputData(input), aeLibraryNotInitialized);
  EXPECT_FALSE(engine.Initialized());
}

TEST_F(QuorvaneEngineTest, TheFactoryMakesTheEngineForItsType) {
  // The factory registered for atQuorvane makes this engine with its own configuration class.
  const auto engine = CreateAnalyticsEngine(atQuorvane);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetEngineType(), atQuorvane);
  EXPECT_NE(dynamic_cast<TAnalyticsEngineQuorvane*>(engine.get()), nullptr);
  EXPECT_NE(dynamic_cast<TAnalyticsEngineConfigurationDataQuorvane*>(engine->Configuration()), nullptr);
}

class QuorvaneWithoutMissingObjectsTest : public QuorvaneEngineTest {
protected:
  // This build lacks SetMissingObjectsConfiguration, an optional entry, and is still kept.
  QuorvaneWithoutMissingObjectsTest() : QuorvaneEngineTest("QRVAnalyticsFakeNoMissingConfig.dll") {}
};

TEST_F(QuorvaneWithoutMissingObjectsTest, RemovedObjectZonesAreSilentlyNotConfigured) {
  EXPECT_EQ(AnalyticsLibrary().Procs().SetMissingObjectsConfiguration, nullptr);
  ::testing::internal::CaptureStderr();
  TAnalyticsEngineQuorvane& engine =
      Initialized({MakeZone(7, "Door", kDoor, true, false), MakeZone(9, "Shelf", kDoor, false, true)});
  // Removed-object zones are skipped without a message, abandoned ones are still configured, and a
  // picture still brings status 2.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fake->Called("SetMissingObjectsConfiguration"));
  EXPECT_TRUE(Instance(engine).RemovedZones.empty());
  EXPECT_EQ(Instance(engine).AbandonedZones.size(), 1u);
  Feed(engine);
  EXPECT_EQ(engine.Status(), 2);
}

TEST(QuorvaneLibraryBinding, ARequiredEntryPointMissingLeavesTheLibraryUnloaded) {
  TQRVAnalyticsLibrary binding(kQRVAnalyticsSpec);
  // With the required SetLoiteringConfiguration absent the load is refused as a whole: no handle,
  // and every entry null, optional ones included.
  EXPECT_FALSE(binding.Load("QRVAnalyticsFakeNoLoiteringConfig.dll"));
  EXPECT_EQ(binding.Handle(), nullptr);
  TQRVAnalyticsEntries::ForEachEntry(binding.Procs(), [](const char* name, auto proc) {
    EXPECT_EQ(proc, nullptr) << name;
  });

  test::ScopedBinding stood(AnalyticsLibrary(), "QRVAnalyticsFakeNoLoiteringConfig.dll");
  TAnalyticsEngineQuorvane engine;
  // An engine over such a binding answers as if no library were bound.
  EXPECT_EQ(engine.Initialize(Wrap({}).get()), aeLibraryNotInitialized);
}

TEST(QuorvaneLibraryBinding, TheRealLibraryBindsAllTwentyNames) {
  TQRVAnalyticsLibrary binding(kQRVAnalyticsSpec);
  // The real library must be in the program folder, and all twenty entries, optional ones
  // included, must resolve.
  ASSERT_TRUE(binding.Load()) << "libQRVAnalytics.so is built into the program folder";
  int bound = 0;
  TQRVAnalyticsEntries::ForEachEntry(binding.Procs(), [&](const char* name, auto proc) {
    EXPECT_NE(proc, nullptr) << name;
    bound += proc != nullptr;
  });
  EXPECT_EQ(bound, 20);
}

TEST(QuorvaneLibraryBinding, TheServerObjectBindsTheLibrary) {
  test::ScopedBinding absent(AnalyticsLibrary());
  ASSERT_FALSE(IsAnalyticsLibraryLoaded());
  // BindEngineLibraries loads the analytics library through the binding registered for it.
  BindEngineLibraries();
  EXPECT_TRUE(IsAnalyticsLibraryLoaded());
  EXPECT_TRUE(AllEntriesBound(AnalyticsLibrary().Procs()));
}

}  // namespace
}  // namespace ostravix

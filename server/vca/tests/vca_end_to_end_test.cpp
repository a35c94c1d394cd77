// A session's VCA engine over the stand-in SDK's own analysis, one picture per second of a
// fake clock: a red square enters a zone watched for presence and abandoned objects, stops,
// then goes.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <set>

#include "server/vca/tests/vca_test_support.h"

namespace ostravix {
namespace {

using testing_support::VCARecorder;

class VCAEndToEndTest : public testing_support::VCAEngineTest {
protected:
  void SetUp() override {
    VCAEngineTest::SetUp();
    auto config = testing_support::DefaultVCAConfig();
    auto zone = testing_support::MakeZone(1, {{100, 60}, {260, 60}, {260, 180}, {100, 180}});
    zone.Rules.Presence.Active = true;
    zone.Rules.AbandonedObjects.Active = true;
    zone.Rules.AbandonedObjects.AbandonedTime = 5;
    config.Zones.Zones = {zone};
    TAnalyticsVCACounter counter;
    counter.SetDefaults();
    counter.ID = 1;
    counter.Description = "Presenças";
    counter.SubCountersIncrement.SubCounters = {testing_support::Sub(1, vcrPresence)};
    config.Counters.Counters = {counter};
    engine = &Initialized(config);
    recorder.Attach(*engine);
  }

  // The background, with the square's top-left corner at (x, 110) when x >= 0.
  void Frame(int X = -1) {
    auto picture = testing_support::Picture();
    if (X >= 0) testing_support::FillSquare(*picture, X, 110, 20, 0, 0, 255);
    TAnalyticsInputData input{picture.get()};
    ASSERT_EQ(engine->InputData(input), aeOK);
    clock.AdvanceSeconds(1);
  }

  std::vector<const TAnalyticsEvent*> EventsOfType(uint8_t Type) const {
    std::vector<const TAnalyticsEvent*> events;
    for (const auto& e : recorder.Events) {
      if (e->GetEventType() == Type) events.push_back(e.get());
    }
    return events;
  }

  TAnalyticsEngineVCA* engine = nullptr;
  VCARecorder recorder;
};

TEST_F(VCAEndToEndTest, SquareEntersStopsAndGoes) {
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(engine->Status(), 1);
  EXPECT_EQ(recorder.Ready, 0);
  Frame();
  EXPECT_EQ(recorder.Ready, 1);
  EXPECT_EQ(engine->Status(), 2);

  for (int x = 20; x <= 140; x += 10) Frame(x);
  EXPECT_TRUE(EventsOfType(TAnalyticsEventAbandonedObject::EventType()).empty());
  for (int i = 0; i < 7; ++i) Frame(140);
  Frame();
  Frame();

  // One object, tracked all the way.
  std::set<int32_t> ids;
  for (const auto& list : recorder.Objects) {
    for (const TAnalyticsObject* object : *list) ids.insert(object->ID);
  }
  EXPECT_EQ(ids.size(), 1u);

  const auto presence = EventsOfType(TAnalyticsEventPresence::EventType());
  ASSERT_EQ(presence.size(), 2u);
  EXPECT_EQ(presence[0]->Status, 1);
  EXPECT_EQ(presence[1]->Status, 3);
  EXPECT_EQ(presence[0]->ID, presence[1]->ID);
  EXPECT_EQ(presence[0]->ZoneName, "Zona 1");

  ASSERT_FALSE(recorder.Counters.empty());
  EXPECT_EQ((*recorder.Counters.front())[0]->Value, 0);
  EXPECT_EQ((*recorder.Counters.back())[0]->Value, 1);
  EXPECT_EQ((*recorder.Counters.back())[0]->Name, "Presenças");

  const auto abandoned = EventsOfType(TAnalyticsEventAbandonedObject::EventType());
  ASSERT_FALSE(abandoned.empty());
  const auto& opened = static_cast<const TAnalyticsEventAbandonedObject&>(*abandoned[0]);
  EXPECT_EQ(opened.Status, 1);
  EXPECT_NEAR(opened.FRect.Left, 140, 2);
  EXPECT_NEAR(opened.FRect.Top, 110, 2);
  EXPECT_NEAR(opened.FRect.Right, 160, 2);
  EXPECT_NEAR(opened.FRect.Bottom, 130, 2);
  // Entered the zone at x = 100, stood still from x = 140 (4 s later) and was abandoned 5 s
  // after that.
  EXPECT_NEAR((opened.StartTime.Value - presence[0]->StartTime.Value) * 86400, 9, 0.01);
  ASSERT_FALSE(opened.FJPEGData.empty());
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, sub = 0, space = 0;
  ASSERT_EQ(tjDecompressHeader3(handle, opened.FJPEGData.data(), (unsigned long)opened.FJPEGData.size(), &width,
                                &height, &sub, &space),
            0);
  EXPECT_EQ(width, 360);
  EXPECT_EQ(height, 240);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  tjDecompress2(handle, opened.FJPEGData.data(), (unsigned long)opened.FJPEGData.size(), rgb.data(), width, 0, height,
                TJPF_RGB, 0);
  tjDestroy(handle);
  const uint8_t* centre = &rgb[(size_t(120) * width + 150) * 3];
  EXPECT_GT(centre[0], 200);  // red stays red
  EXPECT_LT(centre[2], 60);
  EXPECT_EQ(abandoned.back()->Status, 3);  // closed when the square went
}

}  // namespace
}  // namespace ostravix

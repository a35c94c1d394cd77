/*
 * Checks the base engine. The ready notice comes only on the first change to processing. A
 * receiver that throws does not stop the notices that follow, and unset receivers are skipped. The
 * base answers aeNotInitialized and has no configuration. CreateAnalyticsEngine answers only types
 * that have a registered factory.
 */
#include "server/engines/analytics_engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "server/tests/scoped_engine_factory.h"

namespace ostravix {
namespace {

// An engine that reports what a test asks it to.
class TFakeEngine : public TAnalyticsEngine {
public:
  // It passes its own EngineType explicitly, so the base builds the VCA configuration.
  TFakeEngine() : TAnalyticsEngine(EngineType()) {}

  static constexpr TAnalyticsEngineType EngineType() { return atVCA; }

  using TAnalyticsEngine::DoCounters;
  using TAnalyticsEngine::DoEvent;
  using TAnalyticsEngine::DoObjects;
  using TAnalyticsEngine::DoZones;
  using TAnalyticsEngine::SetStatus;
};

std::unique_ptr<TAnalyticsEngine> MakeFakeEngine() { return std::make_unique<TFakeEngine>(); }

TEST(AnalyticsEngine, ReadyIsNoticedOnTheFirstChangeToProcessingOnly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> statuses;
    int notices;
  };
  // Each case lists a sequence of statuses and the number of ready notices expected.
  const Case cases[] = {
      {"processing, not ready, processing", {2, 1, 2}, 1},
      {"processing twice", {2, 2}, 1},
      {"not ready alone", {1}, 0},
      {"back to none and processing again", {2, 0, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeEngine engine;
    int notices = 0;
    engine.OnReady = [&](TAnalyticsEngine* sender) {
      EXPECT_EQ(sender, &engine);
      ++notices;
    };
    for (uint8_t status : c.statuses) engine.SetStatus(status);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(engine.ReadyReported(), c.notices > 0);
    EXPECT_EQ(engine.Status(), c.statuses.back());
  }
}

TEST(AnalyticsEngine, AReceiverThatRaisesDoesNotStopTheEngine) {
  TFakeEngine engine;
  TAnalyticsObjectsList objects;
  TAnalyticsCounterList counters;
  TAnalyticsZoneList zones;
  TAnalyticsEventPresence event;
  std::vector<const char*> reached;
  engine.OnReady = [&](TAnalyticsEngine*) {
    reached.push_back("ready");
    // An int is thrown, not an exception class; Notify's catch (...) still swallows it.
    throw 42;  // not even an exception class
  };
  engine.OnObjects = [&](TAnalyticsEngine*, const TAnalyticsObjectsList& list) {
    EXPECT_EQ(&list, &objects);
    reached.push_back("objects");
    throw std::runtime_error("receiver failed");
  };
  engine.OnCounters = [&](TAnalyticsEngine*, const TAnalyticsCounterList&) {
    reached.push_back("counters");
    throw std::runtime_error("receiver failed");
  };
  engine.OnZones = [&](TAnalyticsEngine*, const TAnalyticsZoneList&) {
    reached.push_back("zones");
    throw std::runtime_error("receiver failed");
  };
  engine.OnEvent = [&](TAnalyticsEngine* sender, const TAnalyticsEvent& e) {
    EXPECT_EQ(sender, &engine);
    EXPECT_EQ(&e, &event);
    reached.push_back("event");
  };

  engine.SetStatus(2);
  engine.DoObjects(objects);
  engine.DoCounters(counters);
  engine.DoZones(zones);
  engine.DoEvent(event);
  // All five are reached in order, even though four of the receivers throw.
  EXPECT_EQ(reached, (std::vector<const char*>{"ready", "objects", "counters", "zones", "event"}));
}

TEST(AnalyticsEngine, UnsetNotificationsAreSkipped) {
  TFakeEngine engine;
  TAnalyticsObjectsList objects;
  TAnalyticsEventPresence event;
  engine.SetStatus(2);
  engine.DoObjects(objects);
  engine.DoEvent(event);
  // The ready flag is set even though no OnReady receiver was there to hear it.
  EXPECT_TRUE(engine.ReadyReported());
}

TEST(AnalyticsEngine, TheBaseDoesNothingUntilAnEngineOverridesIt) {
  // Default construction uses the base EngineType, atNone, so no configuration is created.
  TAnalyticsEngine engine;
  EXPECT_EQ(engine.GetEngineType(), atNone);
  EXPECT_EQ(engine.Configuration(), nullptr);
  TAnalyticsEngineConfigurationDataQuorvane data;
  // Even a valid configuration does not initialize the base engine.
  EXPECT_EQ(engine.Initialize(&data), aeNotInitialized);
  TAnalyticsInputData input;
  EXPECT_EQ(engine.InputData(input), aeNotInitialized);
  engine.SetCounter(1, 5);
  EXPECT_FALSE(engine.Initialized());
  EXPECT_EQ(engine.Status(), 0);
}

TEST(AnalyticsEngine, AnEngineOwnsTheConfigurationOfItsType) {
  // With the fake registered for atVCA, its constructor creates a VCA configuration.
  ScopedEngineFactory vca(atVCA, MakeFakeEngine);
  const auto engine = CreateAnalyticsEngine(atVCA);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetEngineType(), atVCA);
  EXPECT_NE(dynamic_cast<TAnalyticsEngineConfigurationDataVCA*>(engine->Configuration()), nullptr);
}

TEST(AnalyticsEngine, TheFactoryAnswersOnlyRegisteredEngineTypes) {
  // A nullptr factory leaves atQuorvane with no engine.
  ScopedEngineFactory quorvane(atQuorvane, nullptr);
  ScopedEngineFactory vca(atVCA, MakeFakeEngine);
  EXPECT_EQ(CreateAnalyticsEngine(atQuorvane), nullptr);
  EXPECT_NE(CreateAnalyticsEngine(atVCA), nullptr);
  // Out-of-range and narrowing-prone values give nullptr rather than indexing the table.
  for (int32_t type : {0, 3, -1, 256 + atVCA}) EXPECT_EQ(CreateAnalyticsEngine(type), nullptr) << type;
  // atNone cannot be registered.
  EXPECT_THROW(RegisterAnalyticsEngine(atNone, MakeFakeEngine), Exception);
}

}  // namespace
}  // namespace ostravix

#include "server/sessions/analytics_sessions_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/base/library_init.h"
#include "core/base/system_info.h"
#include "core/config/config.h"
#include "platform/tests/temp_registry.h"
#include "server/sessions/tests/session_fakes.h"

namespace ostravix::test {
namespace {

using AnalyticsSessionsManager = SessionFixture;

TEST_F(AnalyticsSessionsManager, NamesAreUniqueWhateverTheirLetterCase) {
  TAnalyticsSession* first = manager->CreateSession("Cam1", atQuorvane);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(manager->CreateSession("CAM1", atVCA), nullptr);
  TAnalyticsSession* accented = manager->CreateSession("Câmera Pátio", atQuorvane);
  ASSERT_NE(accented, nullptr);
  EXPECT_EQ(manager->CreateSession("CÂMERA PÁTIO", atQuorvane), nullptr);
  EXPECT_EQ(manager->Count(), 2);

  EXPECT_EQ(manager->LocateSession("cam1"), first);
  EXPECT_EQ(manager->LocateSession("câmera pátio"), accented);
  EXPECT_EQ(manager->LocateSession("Cam"), nullptr);
  EXPECT_EQ(first->Name(), "Cam1");
  EXPECT_EQ(first->EngineType(), atQuorvane);
}

TEST_F(AnalyticsSessionsManager, DeletingFreesOnlyTheNamedSession) {
  manager->CreateSession("a", atQuorvane);
  TAnalyticsSession* b = manager->CreateSession("b", atQuorvane);
  manager->DeleteSession("unknown");
  EXPECT_EQ(manager->Count(), 2);
  manager->DeleteSession("A");
  EXPECT_EQ(manager->Count(), 1);
  EXPECT_EQ(manager->LocateSession("a"), nullptr);
  EXPECT_EQ(manager->LocateSession("b"), b);
  // The name is free again.
  EXPECT_NE(manager->CreateSession("a", atQuorvane), nullptr);
  manager->ClearSessions();
  EXPECT_EQ(manager->Count(), 0);
  EXPECT_EQ(manager->LocateSession("b"), nullptr);
}

TEST_F(AnalyticsSessionsManager, WithoutASchedulerNoSessionIsMade) {
  ASSERT_EQ(SessionScheduler(), nullptr);
  TAnalyticsSessionsManager unscheduled;
  EXPECT_THROW(unscheduled.CreateSession("cam", atQuorvane), ESchedulerNotSupplied);
  EXPECT_EQ(unscheduled.Count(), 0);
}

TEST(SessionScheduler, ThreadCountComesFromTheRegistry) {
  struct Case {
    std::optional<int> stored;
    int threads;
  };
  const Case cases[] = {{std::nullopt, GetProcessorCount()}, {0, 1}, {-3, 1}, {4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    TempRegistry registry;
    if (c.stored) {
      TConfig config;
      ASSERT_TRUE(config.Open(kSessionSchedulerKey, true));
      config.WriteInteger(kSessionSchedulerThreadCountValue, *c.stored);
    }
    CreateSessionScheduler();
    ASSERT_NE(SessionScheduler(), nullptr);
    ASSERT_EQ(SessionScheduler()->ThreadCount(), c.threads);
    for (int i = 0; i < c.threads; ++i) {
      EXPECT_EQ(SessionScheduler()->Thread(i).DebugName(), "Analytics Session Scheduler #" + std::to_string(i + 1));
    }
    FreeSessionScheduler();
    EXPECT_EQ(SessionScheduler(), nullptr);
  }
}

TEST(SessionScheduler, LivesFromTheLibrariesInitializationToTheirFinalization) {
  TempRegistry registry;  // the initialization reads settings
  EXPECT_EQ(SessionScheduler(), nullptr);
  InitializeLibraries();
  EXPECT_NE(SessionScheduler(), nullptr);
  {
    // A manager without a scheduler of its own uses the process's.
    TAnalyticsSessionsManager sessions;
    EXPECT_NE(sessions.CreateSession("cam", atQuorvane), nullptr);
  }
  FinalizeLibraries(false);
  EXPECT_EQ(SessionScheduler(), nullptr);
}

}  // namespace
}  // namespace ostravix::test

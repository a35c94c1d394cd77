/*
 * Tests for TAnalyticsSessionsManager, run on SessionFixture. They check that session names are
 * unique regardless of letter case, that LocateSession agrees with SameTextLocale on every stored
 * name, and that names longer than 255 characters are refused. They also check that creation is
 * capped per manager, per shared client tally and in all, and that deleting, clearing or
 * destroying a manager gives its slots back. The last tests cover the process-wide scheduler: its
 * thread count is read from the registry, and it lives from InitializeLibraries to
 * FinalizeLibraries.
 */
#include "server/sessions/analytics_sessions_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/library_init.h"
#include "core/base/system_info.h"
#include "core/base/text_helpers.h"
#include "core/config/config.h"
#include "platform/tests/temp_registry.h"
#include "server/sessions/tests/session_fakes.h"

namespace ostravix::test {
namespace {

using AnalyticsSessionsManager = SessionFixture;

// A name differing only in case is refused even for another engine type; the refusal comes back as
// NameTaken, and the first session keeps its name and engine exactly as given.
TEST_F(AnalyticsSessionsManager, NamesAreUniqueWhateverTheirLetterCase) {
  TAnalyticsSession* first = manager->CreateSession("Cam1", atQuorvane);
  ASSERT_NE(first, nullptr);
  TSessionRefusal refusal = TSessionRefusal::None;
  EXPECT_EQ(manager->CreateSession("CAM1", atVCA, &refusal), nullptr);
  EXPECT_EQ(refusal, TSessionRefusal::NameTaken);
  TAnalyticsSession* accented = manager->CreateSession("Câmera Pátio", atQuorvane);
  ASSERT_NE(accented, nullptr);
  EXPECT_EQ(manager->CreateSession("CÂMERA PÁTIO", atQuorvane), nullptr);
  EXPECT_EQ(manager->Count(), 2);
  EXPECT_EQ(first->Name(), "Cam1");
  EXPECT_EQ(first->EngineType(), atQuorvane);
}

// Each query is checked against two things: what LocateSession returns, and the first stored name
// that SameTextLocale accepts. Both must equal the table's expected name, so the lookup and the
// plain comparison can never drift apart.
TEST_F(AnalyticsSessionsManager, TheHashedLookUpFindsWhatTheCaseFoldedComparisonFinds) {
  const std::vector<std::string> names = {"Cam1",     "Câmera Pátio", "ΟΔΟΣ", "Москва",
                                          "\u212A", "\xFF\xFE",    "",     "Straße"};
  // The empty name and invalid byte sequences are accepted as names like any other.
  for (const std::string& name : names) ASSERT_NE(manager->CreateSession(name, atQuorvane), nullptr) << name;
  struct Case {
    const char* query;
    const char* found;  // the stored name, or nullptr
  };
  const Case cases[] = {
      {"cam1", "Cam1"},
      {"CAM1", "Cam1"},
      {"Cam", nullptr},
      {"Cam1 ", nullptr},
      {"câmera pátio", "Câmera Pátio"},
      {"CÂMERA PÁTIO", "Câmera Pátio"},
      {"camera patio", nullptr},  // accents are not case
      {"οδοσ", "ΟΔΟΣ"},
      {"οδος", nullptr},  // final sigma is a letter of its own to the comparison
      {"МОСКВА", "Москва"},
      {"k", "\u212A"},  // KELVIN SIGN folds to k: three bytes against one
      {"K", "\u212A"},
      {"\xFF\xFE", "\xFF\xFE"},  // invalid bytes are themselves
      {"\xFE\xFF", nullptr},
      {"", ""},
      {"STRASSE", nullptr},  // no folding of one letter into two
      {"STRAẞE", "Straße"},  // capital sharp s folds to ß
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TAnalyticsSession* located = manager->LocateSession(c.query);
    // The comparison the manager has always used, name by name.
    const std::string* compared = nullptr;
    for (const std::string& name : names) {
      // The !compared test keeps only the first match; since names are unique under this
      // comparison, at most one should match anyway.
      if (!compared && SameTextLocale(name, c.query)) compared = &name;
    }
    EXPECT_EQ(located ? located->Name() : "<none>", compared ? *compared : "<none>");
    EXPECT_EQ(located ? located->Name() : "<none>", c.found ? c.found : "<none>");
  }
}

// The limit counts characters, not bytes. 255 three-byte "€" (765 bytes) pass, while 128 emoji,
// each counted as two characters (256 in all), are refused.
TEST_F(AnalyticsSessionsManager, NamesOfMoreThan255CharactersAreRefused) {
  struct Case {
    std::string name;
    bool taken;
  };
  // Repeats text count times, e.g. times("a", 3) gives "aaa".
  const auto times = [](const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  const Case cases[] = {
      {times("a", 255), true},
      {times("a", 256), false},
      {times("é", 255), true},                    // two bytes, one character each
      {times("€", 255), true},                    // three bytes each: the longest name in bytes
      {times("\U0001F600", 127) + "a", true},    // two characters each
      {times("\U0001F600", 128), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    TSessionRefusal refusal = TSessionRefusal::None;
    TAnalyticsSession* session = manager->CreateSession(c.name, atQuorvane, &refusal);
    EXPECT_EQ(session != nullptr, c.taken);
    EXPECT_EQ(refusal, c.taken ? TSessionRefusal::None : TSessionRefusal::NameTooLong);
    // A refused name leaves nothing to locate, so LocateSession answers nullptr, matching the
    // refused session pointer.
    EXPECT_EQ(manager->LocateSession(c.name), session);
    // Each case starts from an empty manager, with its slot back on the tallies.
    manager->ClearSessions();
  }
}

// Managers a and b are one client's connections, c another client's.
TEST_F(AnalyticsSessionsManager, CapsPerManagerPerClientAndInAllRefuseUntilSessionsGo) {
  // The shared tally caps all three managers at 6 sessions together, client caps a and b together
  // at 4, and the constructor's 3 caps each manager on its own.
  auto tally = std::make_shared<TSessionTally>();
  tally->Max = 6;
  auto client = std::make_shared<TSessionTally>();
  client->Max = 4;
  TAnalyticsSessionsManager a(scheduler.get(), tally, 3, client);
  auto b = std::make_unique<TAnalyticsSessionsManager>(scheduler.get(), tally, 3, client);
  TAnalyticsSessionsManager c(scheduler.get(), tally, 3);
  const auto create = [](TAnalyticsSessionsManager& m, const String& name) {
    TSessionRefusal refusal = TSessionRefusal::None;
    const bool made = m.CreateSession(name, atQuorvane, &refusal) != nullptr;
    EXPECT_EQ(made, refusal == TSessionRefusal::None);
    return refusal;
  };
  for (const char* name : {"a1", "a2", "a3"}) EXPECT_EQ(create(a, name), TSessionRefusal::None);
  EXPECT_EQ(create(a, "a4"), TSessionRefusal::TooMany);
  // NameTaken is reported ahead of TooMany, even though a is already full.
  EXPECT_EQ(create(a, "A1"), TSessionRefusal::NameTaken);  // a taken name is told as such
  EXPECT_EQ(create(*b, "b1"), TSessionRefusal::None);
  // a's three sessions plus b1 fill the client's 4, so b2 is refused although b holds only one.
  EXPECT_EQ(create(*b, "b2"), TSessionRefusal::TooManyForClient);
  EXPECT_EQ(create(c, "c1"), TSessionRefusal::None);  // the other client is not held back
  EXPECT_EQ(create(c, "c2"), TSessionRefusal::None);
  // 3 + 1 + 2 = 6 reaches the tally's Max of 6, so c3 is refused for the total.
  EXPECT_EQ(create(c, "c3"), TSessionRefusal::TooManyInAll);
  EXPECT_EQ(tally->Count, 6);
  EXPECT_EQ(client->Count, 4);

  // The differently cased "A2" still finds a2, and its slot comes off both tallies.
  a.DeleteSession("A2");
  EXPECT_EQ(tally->Count, 5);
  EXPECT_EQ(client->Count, 3);
  EXPECT_EQ(create(*b, "b2"), TSessionRefusal::None);
  // After b2 the counts are 6 and 4; clearing b's two sessions brings them to 4 and 2.
  b->ClearSessions();
  EXPECT_EQ(tally->Count, 4);
  EXPECT_EQ(client->Count, 2);
  EXPECT_EQ(create(*b, "b1"), TSessionRefusal::None);
  // b1 raised the counts to 5 and 3; destroying b drops them back to 4 and 2.
  b.reset();  // a manager that goes takes its sessions off the tallies
  EXPECT_EQ(tally->Count, 4);
  EXPECT_EQ(client->Count, 2);
  // a now holds a1 and a3, under its cap of 3, with room left on both tallies.
  EXPECT_EQ(create(a, "a4"), TSessionRefusal::None);
}

TEST_F(AnalyticsSessionsManager, DeletingFreesOnlyTheNamedSession) {
  manager->CreateSession("a", atQuorvane);
  TAnalyticsSession* b = manager->CreateSession("b", atQuorvane);
  // Deleting a name that was never created changes nothing.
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
  // The process-wide scheduler must be absent, so the default-constructed manager has no scheduler
  // to fall back on.
  ASSERT_EQ(SessionScheduler(), nullptr);
  TAnalyticsSessionsManager unscheduled;
  // The throw leaves no session behind.
  EXPECT_THROW(unscheduled.CreateSession("cam", atQuorvane), ESchedulerNotSupplied);
  EXPECT_EQ(unscheduled.Count(), 0);
}

TEST(SessionScheduler, ThreadCountComesFromTheRegistry) {
  struct Case {
    std::optional<int> stored;
    int threads;
  };
  // An absent value gives the processor count, zero or a negative value gives 1, and a positive
  // value is used as stored.
  const Case cases[] = {{std::nullopt, GetProcessorCount()}, {0, 1}, {-3, 1}, {4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    // A fresh registry per case keeps an earlier case's value from leaking into the next.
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
      // Thread names are numbered from 1, so Thread(0) is "#1".
      EXPECT_EQ(SessionScheduler()->Thread(i).DebugName(), "Analytics Session Scheduler #" + std::to_string(i + 1));
    }
    // Freeing resets the scheduler to nullptr, so the next case creates a new one.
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
  // Finalization frees the process's scheduler.
  FinalizeLibraries(false);
  EXPECT_EQ(SessionScheduler(), nullptr);
}

}  // namespace
}  // namespace ostravix::test

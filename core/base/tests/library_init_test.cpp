/*
 * Checks TLibraryInitializer: the first InitializeLibraries call runs the timer and XML setup and
 * then every init procedure in registration order. The last matching FinalizeLibraries call runs
 * the finalizers in reverse, then the XML cleanup and the timer teardown, with the message pump
 * run before and after the finalizers when asked for. A failure during start-up undoes the steps
 * and rethrows. The fixture logs every step and throws at the step named in failAt.
 */
#include "core/base/library_init.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ostravix;

namespace {

class LibraryInitTest : public testing::Test {
protected:
  // Registers a module's pair; an empty name leaves that half out.
  void Module(const std::string& init, const std::string& final) {
    // Each lambda copies its name, since the strings passed in die before the procedure runs.
    if (!init.empty()) libs.RegisterUnitInitProc([this, init] { Step("init " + init); });
    if (!final.empty()) libs.RegisterUnitFinalizeProc([this, final] { Step("final " + final); });
  }
  // The step is logged before it throws, so a failing step still appears in the log.
  void Step(const std::string& what) {
    log.push_back(what);
    if (what == failAt) throw std::runtime_error(what + " failed");
  }
  void Frame() {
    libs.SetTimerEngineProcs([this] { Step("create timers"); }, [this] { Step("free timers"); });
    libs.SetXmlParserProcs([this] { Step("init xml"); }, [this] { Step("cleanup xml"); });
    libs.SetMessagePump([this] { Step("pump"); });
  }

  TLibraryInitializer libs;
  std::vector<std::string> log;
  std::string failAt;
};

// Passing true makes finalization pump messages before and after the finalizers; the second
// FinalizeLibraries call finds no user left and does nothing.
TEST_F(LibraryInitTest, RunsInRegistrationOrderAndFinalizesInReverse) {
  Frame();
  Module("A", "A");
  Module("", "B");  // takes part in finalization alone
  Module("C", "C");
  libs.InitializeLibraries();
  EXPECT_EQ(log, (std::vector<std::string>{"create timers", "init xml", "init A", "init C"}));
  log.clear();
  libs.FinalizeLibraries(true);
  EXPECT_EQ(log, (std::vector<std::string>{"pump", "final C", "final B", "final A", "pump", "cleanup xml",
                                           "free timers"}));
  log.clear();
  libs.FinalizeLibraries(false);
  EXPECT_TRUE(log.empty());
}

// Only the first initialize and the matching last finalize run the lists; the user count tracks
// the calls in between.
TEST_F(LibraryInitTest, NestedRequestsRunEachListOnce) {
  Module("A", "A");
  libs.InitializeLibraries();
  libs.InitializeLibraries();
  EXPECT_EQ(log, (std::vector<std::string>{"init A"}));
  EXPECT_EQ(libs.UserCount(), 2);
  libs.FinalizeLibraries(false);
  EXPECT_EQ(log.size(), 1u);
  libs.FinalizeLibraries(false);
  EXPECT_EQ(log, (std::vector<std::string>{"init A", "final A"}));
  EXPECT_EQ(libs.UserCount(), 0);

  libs.FinalizeLibraries(false);  // one too many: ignored
  EXPECT_EQ(libs.UserCount(), 0);
  libs.InitializeLibraries();  // and the lists run again
  EXPECT_EQ(log.back(), "init A");
}

// Rollback runs every registered finalizer, C's included, though init C never ran, and it pumps
// even though no FinalizeLibraries call asked for it. A later start logs all five setup steps
// again, because the user count went back to 0.
TEST_F(LibraryInitTest, AFailingProcedureUndoesEverythingAndRethrows) {
  Frame();
  Module("A", "A");
  Module("B", "B");
  Module("C", "C");
  failAt = "init B";
  EXPECT_THROW(libs.InitializeLibraries(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"create timers", "init xml", "init A", "init B", "pump", "final C",
                                           "final B", "final A", "pump", "cleanup xml", "free timers"}));
  EXPECT_EQ(libs.UserCount(), 0);

  failAt.clear();
  log.clear();
  libs.InitializeLibraries();  // a later start begins from scratch
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(libs.UserCount(), 1);
}

// The XML cleanup is left out because the XML setup failed, while the timers it had created are
// freed; final A still runs.
TEST_F(LibraryInitTest, AFailingFrameStepUndoesOnlyWhatWasDone) {
  Frame();
  Module("A", "A");
  failAt = "init xml";
  EXPECT_THROW(libs.InitializeLibraries(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"create timers", "init xml", "pump", "final A", "pump", "free timers"}));
}

// The finalizers after the failing one and the frame teardown still run, then the error is
// rethrown and the user count reaches 0.
TEST_F(LibraryInitTest, EveryFinalizerRunsWhenOneThrows) {
  Frame();
  Module("A", "A");
  Module("B", "B");
  libs.InitializeLibraries();
  log.clear();
  failAt = "final B";
  EXPECT_THROW(libs.FinalizeLibraries(false), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"final B", "final A", "cleanup xml", "free timers"}));
  EXPECT_EQ(libs.UserCount(), 0);
}

// The throwing finalizer runs first because finalizers go in reverse, and its error is dropped so
// the caller sees the init error.
TEST_F(LibraryInitTest, TheInitErrorWinsOverFinalizerErrors) {
  Module("A", "A");
  libs.RegisterUnitInitProc([] { throw std::logic_error("init"); });
  libs.RegisterUnitFinalizeProc([] { throw std::runtime_error("final"); });
  try {
    libs.InitializeLibraries();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "init");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"init A", "final A"}));
}

}  // namespace

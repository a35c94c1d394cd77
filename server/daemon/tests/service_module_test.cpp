/*
 * Registers TCommCommandAnalyticsPing before RunDaemon, so the server's own registration of it
 * throws. The test then checks that RunDaemon prints the failure, answers 1, leaves no server
 * object and holds no library users. ScopedSignalState undoes the blocked signals and the ignored
 * SIGPIPE that RunDaemon leaves behind.
 */
#include "server/daemon/service_module.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "core/base/library_init.h"
#include "core/protocol/command_mapping.h"
#include "server/commands/analytics_network_commands.h"
#include "server/tests/service_test_support.h"

namespace ostravix {
namespace {

using namespace testing_support;

// The signal mask and dispositions the daemon changes, as they were.
class ScopedSignalState {
public:
  ScopedSignalState() {
    // With a null set, SIG_BLOCK changes nothing and only reads the current mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask_);
    sigaction(SIGPIPE, nullptr, &pipe_);
  }
  ~ScopedSignalState() {
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    sigaction(SIGPIPE, &pipe_, nullptr);
  }

private:
  sigset_t mask_;
  struct sigaction pipe_;
};

TEST(ServiceModuleTest, AFailedStartIsReportedAndAnswersOne) {
  ScopedSignalState signals;
  ServerObjectScope scope;
  StorePorts(FreePorts(1)[0]);
  RegisterCommCommand<TCommCommandAnalyticsPing>();
  char program[] = "ostravix";
  char* argv[] = {program, nullptr};

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunDaemon(1, argv), 1);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Service failed on start: Command TCommCommandAnalyticsPing already registered"),
            std::string::npos)
      << errors;
  EXPECT_EQ(ServerInstance(), nullptr);
  EXPECT_EQ(Libraries().UserCount(), 0);
}

}  // namespace
}  // namespace ostravix

// The built program itself, run inside a network namespace of the test's own (loopback
// only), with a private registry and the announcement switched off.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/module_info.h"
#include "core/tests/private_network.h"
#include "server/tests/service_test_support.h"

extern char** environ;

namespace ostravix {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr int kPatienceMs = 20000;

// Runs Body on a thread of its own inside a new network namespace. Answers why the
// namespace could not be made, or "" once Body ran.
std::string InPrivateNetwork(const std::function<void()>& Body) {
  std::string refused;
  std::thread([&] {
    refused = EnterPrivateNetwork();
    if (refused.empty()) Body();
  }).join();
  return refused;
}

// `ostravix` from the program folder, with stderr into a file and NOTIFY_SOCKET at a
// datagram socket of the test's own. Runs in the namespace of the thread that starts it.
class Daemon {
public:
  explicit Daemon(const std::string& Folder) : errors_(Folder + "/stderr"), notify_(Folder + "/notify") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, notify_.c_str(), sizeof address.sun_path - 1);
    bind(notifyFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);

    std::vector<std::string> variables{"NOTIFY_SOCKET=" + notify_};
    for (char** v = environ; *v; ++v) {
      if (std::strncmp(*v, "NOTIFY_SOCKET=", 14) != 0) variables.emplace_back(*v);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = GetApplicationFolder() + "ostravix";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Daemon() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(notifyFd_);
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  bool Started() const { return pid_ > 0; }

  // The next notification; "" when none came within patience.
  std::string Notification() const {
    pollfd p{notifyFd_, POLLIN, 0};
    if (poll(&p, 1, kPatienceMs) != 1) return "";
    char text[256];
    const ssize_t n = recv(notifyFd_, text, sizeof text, 0);
    return n > 0 ? std::string(text, size_t(n)) : "";
  }

  // Sends Signal and answers the exit code; -1 for an end by a signal or no end in time.
  int Stop(int Signal) {
    kill(pid_, Signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Errors() const {
    std::stringstream text;
    text << std::ifstream(errors_).rdbuf();
    return text.str();
  }

private:
  std::string errors_;
  std::string notify_;
  int notifyFd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  pid_t pid_ = -1;
};

int LinesWith(const std::string& Text, const std::string& A, const std::string& B) {
  std::istringstream lines(Text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    count += line.find(A) != std::string::npos && line.find(B) != std::string::npos;
  }
  return count;
}

class DaemonTest : public ::testing::Test {
protected:
  DaemonTest() { SwitchAnnouncementOff(); }
  const std::string& Folder() const { return registry_.Dir(); }

  TempRegistry registry_;
};

struct StopCase {
  const char* name;
  int signal;
  bool storedPort;  // else the default ports
};

class DaemonStopTest : public DaemonTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DaemonStopTest, ListensOnceReadyAndExitsCleanlyOnTheSignal) {
  const StopCase& c = GetParam();
  const std::string refused = InPrivateNetwork([&] {
    int32_t port = kDefaultOstravixTCPPort;
    if (c.storedPort) StorePorts(port = FreePorts(1)[0]);
    Daemon daemon(Folder());
    ASSERT_TRUE(daemon.Started());
    ASSERT_EQ(daemon.Notification(), "READY=1") << daemon.Errors();
    EXPECT_TRUE(Accepts(port));
    if (!c.storedPort) {
      EXPECT_FALSE(Accepts(kDefaultOstravixSSLPort));
    }
    EXPECT_EQ(daemon.Stop(c.signal), 0) << daemon.Errors();
    EXPECT_EQ(daemon.Notification(), "STOPPING=1");
    EXPECT_FALSE(Accepts(port));
    EXPECT_EQ(LinesWith(daemon.Errors(), "Cannot listen", ""), 0) << daemon.Errors();
  });
  if (!refused.empty()) GTEST_SKIP() << "the program's test needs a network namespace: " << refused;
}

INSTANTIATE_TEST_SUITE_P(Cases, DaemonStopTest,
                         ::testing::Values(StopCase{"TermOnAStoredPort", SIGTERM, true},
                                           StopCase{"InterruptOnTheDefaultPorts", SIGINT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaemonTest, APortHeldElsewhereIsReportedAndTheServiceRunsAllTheSame) {
  const std::string refused = InPrivateNetwork([&] {
    const TestSocket holder(0, true);
    StorePorts(holder.Port());
    Daemon daemon(Folder());
    ASSERT_TRUE(daemon.Started());
    ASSERT_EQ(daemon.Notification(), "READY=1") << daemon.Errors();
    EXPECT_EQ(daemon.Stop(SIGTERM), 0) << daemon.Errors();
    EXPECT_EQ(LinesWith(daemon.Errors(), "Cannot listen", "port " + std::to_string(holder.Port())), 1)
        << daemon.Errors();
  });
  if (!refused.empty()) GTEST_SKIP() << "the program's test needs a network namespace: " << refused;
}

TEST(DaemonArgumentsTest, AnUnknownArgumentIsRefusedWithTheUsage) {
  const std::string program = GetApplicationFolder() + "ostravix";
  const std::string command = "'" + program + "' --no-such-option 2>&1";
  FILE* output = popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string text;
  char block[256];
  while (size_t n = std::fread(block, 1, sizeof block, output)) text.append(block, n);
  const int status = pclose(output);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(text.find("Usage:"), std::string::npos) << text;
}

}  // namespace
}  // namespace ostravix

#include "platform/async_socket_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/loop_thread.h"
#include "platform/tests/socket_test_support.h"

namespace ostravix {
namespace {

using testing_support::DrainLoop;
using testing_support::PumpUntil;

// A server whose accepts fail as the test says before the system's run.
class ScriptedAcceptServer : public AsyncSocketServer {
public:
  std::vector<int> failures;  // errno of each next accept, in order
  int clientsToBreak = 0;     // CreateClient raises this many times

protected:
  int AcceptFrom(AsyncSocket& Listener) override {
    if (failures.empty()) return AsyncSocketServer::AcceptFrom(Listener);
    errno = failures.front();
    failures.erase(failures.begin());
    return -1;
  }
  std::unique_ptr<AsyncSocket> CreateClient() override {
    if (clientsToBreak > 0) {
      --clientsToBreak;
      throw std::bad_alloc();
    }
    return AsyncSocketServer::CreateClient();
  }
};

// A client socket connected to the listener's port (the kernel completes it).
int ConnectLoopback(uint16_t Port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(Port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct AcceptFailures : ::testing::Test {
  AcceptFailures() {
    server.Endpoints = {{"127.0.0.1", "0", false}};
    server.Listen();
    server.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket*, uint16_t) { ++connected; };
  }
  ~AcceptFailures() override {
    for (int fd : clients) close(fd);
    server.Close();
    DrainLoop();
  }
  void Connect() { clients.push_back(ConnectLoopback(server.ListenerPort(0))); }

  ScriptedAcceptServer server;
  int connected = 0;
  std::vector<int> clients;
};

TEST_F(AcceptFailures, OutOfDescriptorsPausesAndResumesWithOneLineEachWay) {
  server.failures = {ECONNABORTED, EMFILE, ENFILE, ENOBUFS};
  ::testing::internal::CaptureStderr();
  Connect();
  // One event: the aborted one is skipped, EMFILE pauses; each retry fails once more.
  ASSERT_TRUE(PumpUntil([&] { return connected == 1; }));
  const std::string lines = ::testing::internal::GetCapturedStderr();
  const std::string name = "Listener 127.0.0.1:" + std::to_string(server.ListenerPort(0));
  EXPECT_EQ(lines, name + ": taking a connection failed (Too many open files); accepting pauses and retries every " +
                       "100 ms\n" + name + ": accepting again after 3 pauses\n");
  EXPECT_TRUE(server.Listening());
  Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected == 2; }));
}

TEST_F(AcceptFailures, AClientThatCannotBeMadeCostsItsConnectionNotTheListener) {
  // Two in a row: one episode, one line each way, and a client lost at once ends none.
  server.clientsToBreak = 2;
  ::testing::internal::CaptureStderr();
  Connect();
  Connect();
  Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected == 1; }));
  const std::string lines = ::testing::internal::GetCapturedStderr();
  const std::string name = "Listener 127.0.0.1:" + std::to_string(server.ListenerPort(0));
  EXPECT_EQ(lines, name + ": taking a connection failed (Cannot allocate memory); accepting pauses and retries " +
                       "every 100 ms\n" + name + ": accepting again after 2 pauses\n");
  EXPECT_EQ(server.ClientCount(), 1);
  Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected == 2; }));
}

// The real thing: a process at its descriptor limit. The listener's pause needs no new
// descriptor, and once descriptors are free again the waiting connection is taken. While
// paused the listener is not watched: each pause of 100 ms costs one failed accept (one
// OnError). A listener left watched would spin on the waiting connection, tens of
// thousands of failed accepts in 300 ms, against 3 or 4.
TEST(AsyncSocketServerLimits, AtTheDescriptorLimitTheListenerPausesAndComesBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(20);
        // A thread of the child's own: a loop of its own, nothing shared with the parent.
        int result = 1;
        std::thread([&result] {
          AsyncSocketServer server;
          server.Endpoints = {{"127.0.0.1", "0", false}};
          server.Listen();
          int connected = 0, failed = 0;
          server.OnClientConnect = [&](AsyncSocketServer*, AsyncSocket*, uint16_t) { ++connected; };
          server.OnError = [&](AsyncSocketServer*, uint16_t) { ++failed; };
          const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          rlimit limit{};
          getrlimit(RLIMIT_NOFILE, &limit);
          limit.rlim_cur = 256;
          setrlimit(RLIMIT_NOFILE, &limit);
          std::vector<int> filler;
          for (int fd; (fd = dup(0)) >= 0;) filler.push_back(fd);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          a.sin_port = htons(server.ListenerPort(0));
          if (connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
          // Several pauses.
          const auto start = std::chrono::steady_clock::now();
          const auto elapsedMs = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          };
          while (elapsedMs() < 300) MessageLoop::Current().RunOnce(5);
          // The first failure, and one at the end of each pause since; a loop held up by a
          // busy machine makes fewer, never more.
          const int most = 2 + int(elapsedMs() / AsyncSocketServer::kAcceptPauseMs);
          if (failed < 2 || failed > most) {
            std::fprintf(stderr, "%d failed accepts in %.0f ms, bound %d\n", failed, elapsedMs(), most);
            return;
          }
          if (connected != 0 || !server.Listening()) return;
          for (int fd : filler) close(fd);
          if (PumpUntil([&] { return connected == 1; })) result = 0;
        }).join();
        _exit(result);
      },
      ::testing::ExitedWithCode(0), "accepting again after");
}

}  // namespace
}  // namespace ostravix

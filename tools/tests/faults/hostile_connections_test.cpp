// Hostile connections against the running program, beside the calm clients
// (hostile_test_support.h): connections that never log in but answer every ping, opened
// until the daemon, started with a low open-files limit, takes no more.
#include <fcntl.h>

#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

// Connections to 127.0.0.1:Port that never log in: whatever one is sent, it answers with
// a pong, as a client that keeps a connection alive and does nothing else.
class PongCrowd {
public:
  ~PongCrowd() { Leave(); }

  // Opens Count connections without waiting for any to be taken; answers how many opened.
  int Open(int32_t Port, int Count) {
    for (int i = 0; i < Count; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) break;
      sockaddr_in a = TestSocket::Loopback(uint16_t(Port));
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        close(fd);
        break;
      }
      fds_.push_back(pollfd{fd, POLLIN, 0});
    }
    return int(fds_.size());
  }
  // Answers what arrives for For; a connection the server closed is closed here.
  void Serve(Ms For) {
    if (poll(fds_.data(), fds_.size(), int(For.count())) <= 0) return;
    for (pollfd& p : fds_) {
      if (p.fd < 0 || p.revents == 0) continue;
      uint8_t block[4096];
      const ssize_t n = recv(p.fd, block, sizeof block, 0);
      if (n > 0) {
        send(p.fd, pong_.data(), pong_.size(), MSG_NOSIGNAL);
      } else if (n == 0 || errno != EAGAIN) {
        close(p.fd);
        p.fd = -1;
        ++closed_;
      }
    }
  }
  int ClosedByServer() const { return closed_; }
  void Leave() {
    for (pollfd& p : fds_) {
      if (p.fd >= 0) close(p.fd);
      p.fd = -1;
    }
  }

private:
  const TBytes pong_ = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsPong>(), nullptr);
  std::vector<pollfd> fds_;
  int closed_ = 0;
};

// The daemon may open 256 files; the crowd opens twice as many connections and answers
// every ping until the new logins tried meanwhile are done, which may wait for the login
// deadline to close the crowd's connections.
TEST_F(HostileTest, ConnectionsThatOnlyAnswerPingsUpToTheOpenFilesLimit) {
  constexpr int kOpenFiles = 256;
  const OpenFilesLimit limit(8 * kOpenFiles);
  if (limit.Current() < rlim_t(4 * kOpenFiles)) GTEST_SKIP() << "this process may open only " << limit.Current() << " files";
  AttackPlan plan;
  plan.Name = "pong-only connections to the open-files limit";
  plan.Unit = "connections";
  plan.Options.OpenFiles = kOpenFiles;
  // Each connection's receive buffer holds at most a frame before the login.
  plan.AllowedBytes = kOpenFiles * int64_t(kLoginMaxFrameBytes);
  // The server may turn new connections away at its connection cap while the crowd holds
  // it; the login deadline then makes room.
  plan.DuringPatience = std::chrono::duration_cast<Ms>(kLoginDeadline) + Ms(15000);
  plan.RetryLogins = true;
  plan.Seconds = std::chrono::duration<double>(plan.DuringPatience).count() + 5;
  plan.Run = [&](AttackContext& c) {
    PongCrowd crowd;
    const int opened = crowd.Open(c.Port, 2 * kOpenFiles);
    c.Pressing();
    while (c.Pressed() && !c.DuringDone()) crowd.Serve(Ms(100));
    std::printf("pong-only: %d connections opened, %d closed by the server\n", opened, crowd.ClosedByServer());
    crowd.Leave();
    return int64_t(opened);
  };
  RunAttack(plan);
}

}  // namespace
}  // namespace ostravix::faults::hostile

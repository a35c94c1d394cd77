// What the fault tests share: the daemon started for one test in a network namespace of
// its own with a temporary registry, logged-in peers, and a steady client that streams a
// session in lockstep and times every answer while a test attacks the server beside it.
#pragma once

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/config/config.h"
#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"
#include "server/network/login_answer.h"
#include "server/sessions/analytics_sessions_manager.h"
#include "server/tests/program_process.h"
#include "server/tests/service_test_support.h"
#include "tools/peer/peer_client.h"
#include "tools/peer/peer_config_json.h"
#include "tools/peer/peer_frames.h"
#include "tools/tests/peer_test_media.h"

namespace ostravix::faults {

using namespace testing_support;
using peer::TPeerClient;
using peer::TPeerClock;
using peer::TPeerConnection;
using peer::TPeerReceived;
using Ms = std::chrono::milliseconds;

// Set by `--long` on the command line or OSTRAVIX_FAULT_LONG=1: the long forms of the
// tests that have one (fault_main.cpp).
bool LongRun();

inline double SecondsSince(TPeerClock::time_point Start) {
  return std::chrono::duration<double>(TPeerClock::now() - Start).count();
}

// A sink for the JSON lines the peer prints of every received command.
inline std::ostream& Quiet() {
  static std::ostream sink(nullptr);
  return sink;
}

// The engine record every test's sessions use: QRVAnalytics at its defaults, 320 x 240.
inline std::unique_ptr<TAnalyticsEngineConfigurationData> SessionConfiguration() {
  std::string error;
  return peer::EngineConfigurationFromJson(peer::TPeerEngine::Quorvane, "", 320, 240, error);
}

// A few different W x H JPEG pictures, made once for each size.
template <int W, int H>
const std::vector<TBytes>& PicturesOfSize() {
  static const std::vector<TBytes> pictures = [] {
    std::vector<TBytes> made;
    for (int seed = 0; seed < 4; ++seed) made.push_back(peer::test::MakeJpeg(W, H, seed));
    return made;
  }();
  return pictures;
}
inline const std::vector<TBytes>& Pictures() { return PicturesOfSize<320, 240>(); }

// A control client that has logged in on 127.0.0.1:Port, with its own session Session
// when one is named; nullptr with Error otherwise.
inline std::unique_ptr<TPeerClient> LoggedInClient(int32_t Port, std::string& Error, const String& Session = "") {
  auto client = std::make_unique<TPeerClient>(Quiet(), TPeerClock::now(), std::chrono::seconds(20));
  bool refused = false;
  if (!client->Connect("127.0.0.1", uint16_t(Port), Error) || !client->Login(false, "", refused, Error)) return nullptr;
  if (!Session.empty() && !client->CreateSession(Session, *SessionConfiguration(), Error)) return nullptr;
  return client;
}

// How long each of Count health requests of Client took, one after another, sorted; empty
// when one was not answered.
inline std::vector<double> HealthSeconds(TPeerClient& Client, int Count) {
  std::vector<double> seconds;
  for (int i = 0; i < Count; ++i) {
    const auto start = TPeerClock::now();
    if (!Client.RequestHealth()) return {};
    seconds.push_back(SecondsSince(start));
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

// Streams frames into a session of its own, each after the previous one's answer, from
// a thread of its own, and keeps how long every answer took and when it came. With a
// Period the frames go on a schedule, one each Period, that catches up at most kCatchUp it
// fell behind: a short hold-up on a busy machine is made up for, and a server that keeps
// the session waiting shows as a lower rate.
class SteadyStream {
public:
  static constexpr Ms kCatchUp{1000};

  explicit SteadyStream(int32_t Port, const std::vector<TBytes>& Frames = Pictures(), Ms Period = Ms(0))
      : frames_(Frames), period_(Period) {
    client_ = LoggedInClient(Port, error_, "steady");
  }
  ~SteadyStream() { Stop(); }
  SteadyStream(const SteadyStream&) = delete;
  SteadyStream& operator=(const SteadyStream&) = delete;

  // "" once logged in with the session made; else why not.
  const std::string& Error() const { return error_; }

  void Start() {
    thread_ = std::thread([this] {
      auto due = TPeerClock::now();
      for (size_t i = 0; !stop_; ++i) {
        std::this_thread::sleep_until(due);
        const auto sent = TPeerClock::now();
        if (!client_->SendFrame("steady", frames_[i % frames_.size()])) break;
        const bool answered = client_->WaitFrameAnswer("steady");
        const auto now = TPeerClock::now();
        const std::lock_guard lock(mutex_);
        ++sent_;
        if (!answered) {
          ++unanswered_;
          break;
        }
        latencies_.push_back(SecondsSince(sent));
        answeredAt_.push_back(now);
        if (period_.count() > 0) due = std::max(due + period_, now - kCatchUp);
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  int Frames() const {
    const std::lock_guard lock(mutex_);
    return sent_;
  }
  int Unanswered() const {
    const std::lock_guard lock(mutex_);
    return unanswered_;
  }
  // The answers' latencies from index From on, sorted; the figures of a stretch of the run.
  std::vector<double> Latencies(size_t From = 0) const {
    std::vector<double> stretch;
    {
      const std::lock_guard lock(mutex_);
      stretch.assign(latencies_.begin() + std::ptrdiff_t(std::min(From, latencies_.size())), latencies_.end());
    }
    std::sort(stretch.begin(), stretch.end());
    return stretch;
  }
  size_t Answered() const {
    const std::lock_guard lock(mutex_);
    return latencies_.size();
  }
  // The latencies of the answers that came between From and To, sorted.
  std::vector<double> Latencies(TPeerClock::time_point From, TPeerClock::time_point To) const {
    std::vector<double> stretch;
    {
      const std::lock_guard lock(mutex_);
      for (size_t i = 0; i < answeredAt_.size(); ++i) {
        if (answeredAt_[i] >= From && answeredAt_[i] <= To) stretch.push_back(latencies_[i]);
      }
    }
    std::sort(stretch.begin(), stretch.end());
    return stretch;
  }
  // Frames answered per second between From and To.
  double Rate(TPeerClock::time_point From, TPeerClock::time_point To) const {
    const std::lock_guard lock(mutex_);
    const auto count = std::count_if(answeredAt_.begin(), answeredAt_.end(),
                                     [&](TPeerClock::time_point t) { return t >= From && t <= To; });
    return double(count) / std::chrono::duration<double>(To - From).count();
  }
  // The server closed the session's connection.
  bool Closed() const { return client_ && client_->Connection().Ended(); }
  // Waits until Count more frames have been answered; false when the stream stopped.
  bool AwaitAnswers(size_t Count, Ms Patience = Ms(30000)) const {
    const size_t target = Answered() + Count;
    const auto deadline = TPeerClock::now() + Patience;
    while (Answered() < target) {
      if (Unanswered() > 0 || TPeerClock::now() > deadline) return false;
      std::this_thread::sleep_for(Ms(10));
    }
    return true;
  }

private:
  const std::vector<TBytes>& frames_;
  const Ms period_;
  std::string error_;
  std::unique_ptr<TPeerClient> client_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  int sent_ = 0;
  int unanswered_ = 0;
  std::vector<double> latencies_;
  std::vector<TPeerClock::time_point> answeredAt_;
};

// Raises this process's open-files limit as far as Wanted for the life of the object.
class OpenFilesLimit {
public:
  explicit OpenFilesLimit(rlim_t Wanted) {
    getrlimit(RLIMIT_NOFILE, &before_);
    rlimit raised = before_;
    raised.rlim_cur = std::min(std::max(Wanted, before_.rlim_cur), before_.rlim_max);
    setrlimit(RLIMIT_NOFILE, &raised);
    getrlimit(RLIMIT_NOFILE, &now_);
  }
  ~OpenFilesLimit() { setrlimit(RLIMIT_NOFILE, &before_); }
  OpenFilesLimit(const OpenFilesLimit&) = delete;
  OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;

  rlim_t Current() const { return now_.rlim_cur; }

private:
  rlimit before_{}, now_{};
};

inline TBytes HealthRequest() {
  return EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsGetServerHealth>(), nullptr);
}

// A blocking client without a reader thread, plain or TLS: it reads only when told, so it
// can stop reading. A receive buffer size (ReceiveBuffer, set before connecting) keeps
// what the kernel holds for it small. From: the loopback address it connects from (all of
// 127.0.0.0/8 is the machine's own); 127.0.0.1 when empty. One that cannot bind From fails
// the test and stays unconnected.
class WirePeer {
public:
  WirePeer(int32_t Port, int ReceiveBuffer = 0, SSL_CTX* Tls = nullptr, const std::string& From = "") {
    if (ReceiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    if (!From.empty()) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      // Connecting from 127.0.0.1 instead would meet the calm clients' bounds, not a stranger's.
      if (inet_pton(AF_INET, From.c_str(), &local.sin_addr) != 1 ||
          bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ADD_FAILURE() << "could not connect from " << From << ": " << std::strerror(errno);
        return;
      }
    }
    sockaddr_in a = TestSocket::Loopback(uint16_t(Port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (connected_ && Tls) {
      timeval patience{20, 0};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
      ssl_ = SSL_new(Tls);
      SSL_set_fd(ssl_, fd_);
      connected_ = SSL_connect(ssl_) == 1;
    }
  }
  ~WirePeer() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) close(fd_);
  }
  WirePeer(const WirePeer&) = delete;
  WirePeer& operator=(const WirePeer&) = delete;

  // Connected, and with TLS the handshake done.
  bool Connected() const { return connected_; }
  // A frame that did not decode reached this client.
  bool Cut() const { return cut_; }
  // Bytes sent that the peer's kernel has not yet acknowledged.
  int Unsent() const {
    int bytes = 0;
    return ioctl(fd_, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
  }
  // A read found the connection closed (or failed).
  bool Closed() const { return closed_; }
  // The socket, for a thread that reads it itself (plain connections only).
  int Fd() const { return fd_; }
  // Closes the socket at once, with whatever the server sent still unread: the kernel
  // resets the connection, as it does for a client that goes away without reading.
  void Abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool Send(const TBytes& Bytes) {
    for (size_t done = 0; done < Bytes.size();) {
      const long n = ssl_ ? SSL_write(ssl_, Bytes.data() + done, int(Bytes.size() - done))
                          : send(fd_, Bytes.data() + done, Bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  bool Send(TCommCommand& Command) { return Send(EncodeCommandFrame(Command)); }

  // The next whole frame within Patience, with its size on the wire; false at the end, on
  // silence or on bytes that are not a frame.
  bool Read(TPeerReceived& Received, size_t& Size, Ms Patience) {
    for (;;) {
      const int64_t used = DecodeCommandFrame(buffer_.data(), buffer_.size(), Received.Command, Received.Params);
      cut_ = cut_ || used < 0;
      if (used < 0) return false;
      if (used > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + used);
        Size = size_t(used);
        return true;
      }
      pollfd p{fd_, POLLIN, 0};
      if ((!ssl_ || SSL_pending(ssl_) == 0) && poll(&p, 1, int(Patience.count())) != 1) return false;
      uint8_t block[65536];
      const long n = ssl_ ? SSL_read(ssl_, block, sizeof block) : recv(fd_, block, sizeof block, 0);
      closed_ = closed_ || n <= 0;
      if (n <= 0) return false;
      buffer_.insert(buffer_.end(), block, block + n);
    }
  }
  // Reads until a frame of Command arrives; false when none came within 20 s.
  bool ReadUntil(std::string_view Command, TPeerReceived& Received, size_t& Size) {
    while (Read(Received, Size, Ms(20000))) {
      if (Received.Command == Command) return true;
    }
    return false;
  }
  // Answers the challenge for the control level; true once granted.
  bool LogIn() {
    TPeerReceived r;
    size_t size = 0;
    if (!ReadUntil(CommandNameOf<TCommCommandAnalyticsLoginRequired>(), r, size)) return false;
    TCommCommandAnalyticsLogin login;
    login.CNOnce = "wire";
    login.Version = r.Params.ReadStringParam("Version", true);
    login.Auth = LoginAuth(r.Params.ReadStringParam("NOnce", true), login.CNOnce, false, "");
    return Send(login) && ReadUntil(CommandNameOf<TCommCommandAnalyticsLoginResponse>(), r, size) &&
           r.Params.ReadStringParam("OK", true) == "True";
  }

private:
  int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  SSL* ssl_ = nullptr;
  bool connected_ = false;
  bool cut_ = false;
  bool closed_ = false;
  TBytes buffer_;
};

// Asks for the server's health every Interval on a connection of its own, without waiting
// for the answers (each request with a pong, for the keep-alive), and times every answer
// from its request. A service thread held up for a while shows as a run of late answers,
// one for each Interval of the hold-up, which a high percentile sees and one late answer
// does not make.
class HealthProbe {
public:
  explicit HealthProbe(int32_t Port, Ms Interval = Ms(20)) : wire_(Port), interval_(Interval) {}
  ~HealthProbe() { Stop(); }
  HealthProbe(const HealthProbe&) = delete;
  HealthProbe& operator=(const HealthProbe&) = delete;

  // Logs in for control and starts asking; false when the login failed.
  bool Start() {
    if (!wire_.Connected() || !wire_.LogIn()) return false;
    reader_ = std::thread([this] { ReadAnswers(); });
    sender_ = std::thread([this] { SendRequests(); });
    return true;
  }
  // Stops asking, and waits up to 20 s for the answers still due.
  void Stop() {
    stop_ = true;
    if (sender_.joinable()) sender_.join();
    asked_ = true;
    if (reader_.joinable()) reader_.join();
  }

  // Waits until every request sent by SentBy has been answered; false when one was not
  // within Patience.
  bool AwaitAnswers(TPeerClock::time_point SentBy, Ms Patience = Ms(20000)) const {
    const auto deadline = TPeerClock::now() + Patience;
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        if (latencies_.size() == sent_.size() || sent_[latencies_.size()] > SentBy) return true;
      }
      if (TPeerClock::now() > deadline) return false;
      std::this_thread::sleep_for(Ms(10));
    }
  }
  // The answers' latencies of the requests sent from From to To, sorted: AwaitAnswers(To)
  // first, or the latest are missing.
  std::vector<double> Latencies(TPeerClock::time_point From, TPeerClock::time_point To) const {
    std::vector<double> stretch;
    const std::lock_guard lock(mutex_);
    for (size_t i = 0; i < latencies_.size(); ++i) {
      if (sent_[i] >= From && sent_[i] <= To) stretch.push_back(latencies_[i]);
    }
    std::sort(stretch.begin(), stretch.end());
    return stretch;
  }
  size_t Unanswered() const {
    const std::lock_guard lock(mutex_);
    return sent_.size() - latencies_.size();
  }
  // The server closed the connection, or sent bytes that are not a frame.
  bool Closed() const { return closed_; }

private:
  void SendRequests() {
    TBytes request = HealthRequest();
    const TBytes pong = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsPong>(), nullptr);
    request.insert(request.end(), pong.begin(), pong.end());
    while (!stop_) {
      {
        const std::lock_guard lock(mutex_);
        sent_.push_back(TPeerClock::now());
      }
      if (!wire_.Send(request)) return;
      std::this_thread::sleep_for(interval_);
    }
  }
  void ReadAnswers() {
    TPeerReceived r;
    size_t size = 0;
    std::optional<TPeerClock::time_point> stopped;
    while (!wire_.Closed() && !wire_.Cut()) {
      if (asked_ && !stopped) stopped = TPeerClock::now();
      if (stopped && (Unanswered() == 0 || SecondsSince(*stopped) > 20)) return;
      if (!wire_.Read(r, size, Ms(100)) || r.Command != CommandNameOf<TCommCommandOstravixHealth>()) continue;
      const std::lock_guard lock(mutex_);
      latencies_.push_back(SecondsSince(sent_.at(latencies_.size())));
    }
    closed_ = true;
  }

  WirePeer wire_;
  Ms interval_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> asked_{false};  // the last request has gone
  std::atomic<bool> closed_{false};
  std::thread sender_, reader_;
  mutable std::mutex mutex_;
  std::vector<TPeerClock::time_point> sent_;
  std::vector<double> latencies_;  // of the first requests sent, in order
};

// The daemon's peak resident memory from now on: the kernel's own high-water mark (VmHWM),
// started again from the resident memory when the object is made, so that a short peak
// between two samples is not missed.
class RssWatch {
public:
  explicit RssWatch(const Daemon& Watched)
      : daemon_(Watched), started_(Watched.ResetPeakRss()), before_(Watched.RssKiB()) {}

  // Whether /proc let the peak start again; without it there is no peak of this stretch.
  bool Started() const { return started_; }
  // The peak over the memory at the start, in KiB.
  int64_t GrowthKiB() const { return daemon_.PeakRssKiB() - before_; }
  int64_t BeforeKiB() const { return before_; }

private:
  const Daemon& daemon_;
  const bool started_;
  const int64_t before_;
};

inline double Median(const std::vector<double>& Sorted) { return Sorted.empty() ? 0 : Sorted[Sorted.size() / 2]; }
// The smallest figure that at least 90% of them reach no higher than (nearest rank).
inline double P90(const std::vector<double>& Sorted) {
  return Sorted.empty() ? 0 : Sorted[(Sorted.size() * 9 + 9) / 10 - 1];
}
inline double Max(const std::vector<double>& Sorted) { return Sorted.empty() ? 0 : Sorted.back(); }

// How slow a client beside an attack may be served: Factor times the calm median of the same
// run, never under Floor seconds. Judged on a median or a p90, never on the worst case, so
// that the scheduler of a busy machine, which may hold any one answer up for seconds, does
// not decide.
inline double LatencyBound(double CalmMedian, double Floor = 2.0, double Factor = 20) {
  return std::max(Floor, Factor * CalmMedian);
}

// One test's server: a temporary registry (announcing off, two session threads, free
// ports), and the daemon started from it inside the test's network namespace. The
// daemon's allocator is told to keep little freed memory aside (AddressSanitizer's
// quarantine), so resident memory follows what the server holds.
class FaultTest : public ::testing::Test {
protected:
  FaultTest() {
    SwitchAnnouncementOff();
    TConfig scheduler;
    scheduler.Open(kSessionSchedulerKey, true);
    scheduler.WriteInteger(kSessionSchedulerThreadCountValue, 2);
  }

  // Runs Body inside a network namespace of its own, skipping the test with the reason
  // where none can be made.
  void InOwnNetwork(const std::function<void()>& Body) {
    const std::string refused = InPrivateNetwork(Body);
    if (!refused.empty()) GTEST_SKIP() << "the fault tests need a network namespace: " << refused;
  }

  // Starts the daemon on fresh ports; false (with a test failure) when it did not come up.
  bool StartDaemon(DaemonOptions Options = {}) {
    const std::vector<int32_t> ports = FreePorts(2);
    port_ = ports[0];
    tlsPort_ = ports[1];
    StorePorts(port_, tlsPort_, useTls_);
    const char* asan = std::getenv("ASAN_OPTIONS");
    Options.Environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=" +
                                  std::to_string(quarantineMiB_) + ":thread_local_quarantine_size_kb=256");
    daemon_ = std::make_unique<Daemon>(registry_.Dir(), std::move(Options));
    EXPECT_TRUE(daemon_->Started());
    const std::string ready = daemon_->Started() ? daemon_->Notification() : "";
    EXPECT_EQ(ready, "READY=1") << daemon_->Errors();
    return ready == "READY=1";
  }

  // The daemon is still running, and ends cleanly (no leak, no fault) on SIGTERM.
  void ExpectCleanStop() {
    ASSERT_TRUE(daemon_->Running()) << daemon_->EndText() << "\n" << daemon_->Errors();
    EXPECT_EQ(daemon_->Stop(SIGTERM), 0) << daemon_->Errors();
  }

  Daemon& Server() { return *daemon_; }
  int32_t Port() const { return port_; }
  int32_t TlsPort() const { return tlsPort_; }

  TempRegistry registry_;
  bool useTls_ = false;
  // What the sanitizer's allocator keeps aside of freed memory in the daemon, in MiB.
  int quarantineMiB_ = 16;

private:
  int32_t port_ = 0;
  int32_t tlsPort_ = 0;
  std::unique_ptr<Daemon> daemon_;
};

}  // namespace ostravix::faults

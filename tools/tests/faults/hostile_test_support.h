// The hostile-client tests: each runs one attack against the daemon beside three calm
// clients and judges the server by the calm clients' figures of the same run.
//
//   calm clients  a session fed a 768 x 576 JPEG picture 10 times a second in lockstep;
//                 health asked every 50 ms; a new login every 2 s, over IPv4 and IPv6 in
//                 turn.
//   the run       the calm figures over 3 s; then the attack, until it has pressed for
//                 AttackSeconds() (or done its count) and left, and the daemon has closed
//                 its connections; new logins over IPv4 and IPv6 while it presses and after.
//   the verdicts  the attack called Pressing() and did some work (a verdict over an attack
//                 that never pressed guards nothing); the calm session kept at least 90%
//                 of its calm frame rate (and, for attacks that say so, the health
//                 answers' p90 stayed within a slack of its calm figure, or the worst
//                 health answer near the worst calm one: AttackPlan::HealthP90Slack,
//                 AttackPlan::WorstHealthFactor); no calm
//                 connection was closed; every new login succeeded; the attack's own work
//                 that the server takes was answered (what the attack tells, below); the
//                 daemon's peak memory (VmHWM, since the attack began) stayed within
//                 what the attack may make it hold (hostile_limits.h) over its memory
//                 before. With a report file (OSTRAVIX_HOSTILE_REPORT, scripts/hostile.sh
//                 on the release build) the memory still resident 10 s after the attackers
//                 left is judged too: at most twice the figure before, and within the same
//                 allowance. The sanitizer's allocator keeps freed memory its own way, so
//                 the test build judges the peak only.
//
// Each attack is a plan: how the daemon starts, what the attack may cost in memory, and
// the attack itself, which answers how many frames (or requests, connections) it sent and
// tells what of them the server should have answered and did (AttackContext::Answered):
// a server that drops an attacker's work passes no verdict on the calm clients alone.
// The service thread's CPU time per such unit is reported, not judged: it is a figure of
// the machine.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>

#include "tools/tests/faults/fault_test_support.h"
#include "tools/tests/faults/hostile_limits.h"

namespace ostravix::faults::hostile {

// How long each attack presses: OSTRAVIX_HOSTILE_SECONDS, 4 by default.
inline double AttackSeconds() {
  const char* text = std::getenv("OSTRAVIX_HOSTILE_SECONDS");
  const double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : 4;
}

// The file each attack appends its figures to, a JSON object a line
// (OSTRAVIX_HOSTILE_REPORT); "" for none.
inline std::string ReportPath() {
  const char* path = std::getenv("OSTRAVIX_HOSTILE_REPORT");
  return path ? path : "";
}

inline double Percentile(const std::vector<double>& Sorted, double Share) {
  if (Sorted.empty()) return 0;
  const size_t rank = size_t(std::ceil(Share * double(Sorted.size())));
  return Sorted[std::clamp<size_t>(rank, 1, Sorted.size()) - 1];
}

// --- calm clients and new logins ---------------------------------------------------------

// The calm session's pictures, 768 x 576 as a camera's sub-stream sends them.
inline const std::vector<TBytes>& CalmPictures() { return PicturesOfSize<768, 576>(); }

// Whether this network has IPv6 on its loopback.
inline bool HaveIpv6Loopback() {
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) close(fd);
  return bound;
}

// A new client at Host ("127.0.0.1", "::1") logs in for control and asks for the server's
// health: how long that took, or -1 when it did not within Patience. With Retry a refused
// or closed connection is tried again until Patience runs out, as a client does when a
// server at its connection cap turns it away.
inline double LoginSeconds(const std::string& Host, int32_t Port, Ms Patience, bool Retry = false) {
  const auto start = TPeerClock::now();
  const auto deadline = start + Patience;
  for (;;) {
    const auto left = std::chrono::duration_cast<Ms>(deadline - TPeerClock::now());
    TPeerClient client(Quiet(), start, std::max(left, Ms(1)));
    std::string error;
    bool refused = false;
    const bool served = client.Connect(Host, uint16_t(Port), error) && client.Login(false, "", refused, error) &&
                        client.RequestHealth();
    if (served && TPeerClock::now() <= deadline) return SecondsSince(start);
    if (!Retry || TPeerClock::now() + Ms(200) > deadline) return -1;
    std::this_thread::sleep_for(Ms(200));
  }
}

// The calm newcomer: logs in anew every 2 s, over IPv4 and IPv6 (where there is one) in
// turn, and keeps how long each login took.
class Relogger {
public:
  Relogger(int32_t Port, bool Ipv6) : port_(Port), ipv6_(Ipv6) {}
  ~Relogger() { Stop(); }
  Relogger(const Relogger&) = delete;
  Relogger& operator=(const Relogger&) = delete;

  void Start() {
    thread_ = std::thread([this] {
      for (int i = 0; !stop_; ++i) {
        const auto start = TPeerClock::now();
        const double seconds = LoginSeconds(ipv6_ && i % 2 ? "::1" : "127.0.0.1", port_, Ms(20000));
        {
          const std::lock_guard lock(mutex_);
          logins_.push_back({start, seconds});
        }
        while (!stop_ && TPeerClock::now() < start + Ms(2000)) std::this_thread::sleep_for(Ms(20));
      }
    });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The logins begun between From and To that succeeded, in seconds, sorted.
  std::vector<double> Seconds(TPeerClock::time_point From, TPeerClock::time_point To) const {
    std::vector<double> seconds;
    const std::lock_guard lock(mutex_);
    for (const auto& [start, took] : logins_) {
      if (start >= From && start <= To && took >= 0) seconds.push_back(took);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds;
  }

private:
  int32_t port_;
  bool ipv6_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::pair<TPeerClock::time_point, double>> logins_;
};

// --- attackers ----------------------------------------------------------------------------

// The calm clients connect from 127.0.0.1; an attacker that is another client connects
// from here, so that it meets the bounds per client address as a stranger would.
inline constexpr char kAttackerAddress[] = "127.0.0.2";

// An attacking client over IPv4 (from the loopback address From, 127.0.0.1 when empty),
// logged in for control unless told not to. A thread of its own reads what the server
// sends and throws it away, counting the frames by command name; one that does not read
// (Reads false) leaves the server's answers in the kernel's buffers.
class AttackPeer {
public:
  explicit AttackPeer(int32_t Port, bool Reads = true, int ReceiveBuffer = 0, const std::string& From = "")
      : wire_(Port, ReceiveBuffer, nullptr, From) {
    ready_ = wire_.Connected() && wire_.LogIn();
    if (Reads) StartReading();
  }
  ~AttackPeer() {
    if (wire_.Fd() >= 0) shutdown(wire_.Fd(), SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
  }
  AttackPeer(const AttackPeer&) = delete;
  AttackPeer& operator=(const AttackPeer&) = delete;

  // Connected and logged in.
  bool Ready() const { return ready_; }
  // One that did not read begins to: what the server held back for it comes now.
  void StartReading() {
    if (ready_ && !reader_.joinable()) reader_ = std::thread([this] { Drain(); });
  }
  // Sends what the socket takes at once after the Sent bytes of Bytes, adding to Sent;
  // false once the connection failed.
  bool SendSome(const TBytes& Bytes, size_t& Sent) {
    const ssize_t n = send(wire_.Fd(), Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) Sent += size_t(n);
    return !closed_ && (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)));
  }
  // Sends Bytes whole by Deadline; false when the connection failed or the server did not
  // take them in time (a frame then stays cut).
  bool Send(const TBytes& Bytes, TPeerClock::time_point Deadline = TPeerClock::now() + Ms(60000)) {
    for (size_t sent = 0; sent < Bytes.size();) {
      if (!SendSome(Bytes, sent)) return false;
      if (sent == Bytes.size()) break;
      pollfd p{wire_.Fd(), POLLOUT, 0};
      const auto left = std::chrono::duration_cast<Ms>(Deadline - TPeerClock::now()).count();
      if (left <= 0) return false;
      poll(&p, 1, int(std::min<int64_t>(left, 100)));
    }
    return true;
  }
  // The server closed the connection (as far as the reader has seen).
  bool Closed() const { return closed_; }

  // Frames of Command read so far.
  int64_t Received(std::string_view Command) const {
    const std::lock_guard lock(mutex_);
    const auto found = received_.find(std::string(Command));
    return found == received_.end() ? 0 : found->second;
  }
  // Waits until Count frames of Command have been read; false when the connection closed,
  // Stop was set or Patience ran out first.
  bool AwaitReceived(std::string_view Command, int64_t Count, Ms Patience, const std::atomic<bool>& Stop) {
    std::unique_lock lock(mutex_);
    const auto deadline = TPeerClock::now() + Patience;
    const std::string name(Command);
    while (received_[name] < Count) {
      if (closed_ || Stop || TPeerClock::now() > deadline) return false;
      arrived_.wait_for(lock, Ms(20));
    }
    return true;
  }

  // Goes away. A reading client first closes its sending side and waits, up to Patience,
  // for the server to close the connection once it has dealt with everything sent; one
  // that does not read closes at once.
  void Leave(Ms Patience) {
    if (reader_.joinable()) {
      shutdown(wire_.Fd(), SHUT_WR);
      const auto deadline = TPeerClock::now() + Patience;
      while (!closed_ && TPeerClock::now() < deadline) std::this_thread::sleep_for(Ms(10));
      shutdown(wire_.Fd(), SHUT_RDWR);
      reader_.join();
    }
    wire_.Abandon();
  }

private:
  // Cuts the received bytes into frames by their heads alone: magic (4), length (4, the
  // frame's size less 8), version (1), name length (1), name.
  void Drain() {
    std::vector<uint8_t> head;
    size_t skip = 0;
    uint8_t block[65536];
    for (;;) {
      const ssize_t n = recv(wire_.Fd(), block, sizeof block, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (size_t at = 0; at < size_t(n);) {
        if (skip > 0) {
          const size_t take = std::min(skip, size_t(n) - at);
          skip -= take;
          at += take;
          continue;
        }
        head.push_back(block[at++]);
        if (head.size() < 10 || head.size() < 10 + size_t(head[9])) continue;
        const size_t size = 8 + (size_t(head[4]) << 24 | size_t(head[5]) << 16 | size_t(head[6]) << 8 | head[7]);
        {
          const std::lock_guard lock(mutex_);
          ++received_[std::string(head.begin() + 10, head.end())];
        }
        arrived_.notify_all();
        skip = size > head.size() ? size - head.size() : 0;
        head.clear();
      }
    }
    closed_ = true;
    arrived_.notify_all();
  }

  WirePeer wire_;
  bool ready_ = false;
  std::atomic<bool> closed_{false};
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, int64_t> received_;
};

// A create-session for Name with Configuration, encoded.
inline TBytes CreateSessionFrame(const String& Name, const TAnalyticsEngineConfigurationData& Configuration) {
  TCommCommandAnalyticsCreateSession create(Name, Configuration);
  return EncodeCommandFrame(create);
}

// A QRVAnalytics configuration of Zones zones of Points points each, both rules of each
// active, zigzagging across the 320 x 240 picture from top to bottom and back, so that every
// row crosses every edge and a region holds a span of its own between each two (the
// costliest region those points can make), with face detection on or off.
inline std::unique_ptr<TAnalyticsEngineConfigurationDataQuorvane> ZonedConfiguration(int Zones, int Points,
                                                                                     bool Faces = false) {
  auto configuration = std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
  configuration->Width = 320;
  configuration->Height = 240;
  configuration->Data.SetDefaults();
  configuration->Data.FaceDetect.Active = Faces;
  configuration->Data.Zones.Zones.resize(size_t(Zones));
  for (int z = 0; z < Zones; ++z) {
    TAnalyticsQuorvaneZone& zone = configuration->Data.Zones.Zones[size_t(z)];
    zone.SetDefaults();
    zone.ID = z + 1;
    zone.XWidthRef = 320;
    zone.YHeightRef = 240;
    zone.Rules.AbandonedObjectsRule.Active = true;
    zone.Rules.RemovedObjectsRule.Active = true;
    for (int p = 0; p < Points; ++p) zone.Points.push_back({p * 320 / std::max(Points, 1), p % 2 ? 0 : 239});
  }
  return configuration;
}

// A JPEG frame for the session Name, encoded.
inline TBytes InputFrame(const String& Name, const TBytes& Picture) {
  TCommCommandAnalyticsSessionInputData frame;
  frame.Name = Name;
  frame.FrameType = peer::kJpegFrameType;
  frame.FrameData = TPayloadBytes::View(Picture);
  return EncodeCommandFrame(frame);
}

// Pipelines Frames in batches of Batch on Peer, each batch once all but one batch of the
// answers named Answer have come, and not before Every since the last; stops early on
// Stop, a closed connection or at GiveUp. Answers the frames sent.
inline int64_t SendAnswered(AttackPeer& Peer, const std::vector<TBytes>& Frames, std::string_view Answer,
                            size_t Batch, Ms Every, TPeerClock::time_point GiveUp, const std::atomic<bool>& Stop) {
  int64_t sent = 0;
  auto due = TPeerClock::now();
  for (size_t from = 0; from < Frames.size() && !Stop; from += Batch) {
    std::this_thread::sleep_until(due);
    due += Every;
    const auto patience = std::chrono::duration_cast<Ms>(GiveUp - TPeerClock::now());
    if (!Peer.AwaitReceived(Answer, sent - int64_t(Batch), patience, Stop)) break;
    TBytes batch;
    for (size_t i = from; i < std::min(Frames.size(), from + Batch); ++i) {
      batch.insert(batch.end(), Frames[i].begin(), Frames[i].end());
    }
    if (!Peer.Send(batch, GiveUp)) break;
    sent += int64_t(std::min(Batch, Frames.size() - from));
  }
  return sent;
}

// --- the run -----------------------------------------------------------------------------

// What an attack is given while it runs.
struct AttackContext {
  int32_t Port = 0;
  // When a timed attack stops pressing, and how long it presses: an attack that must first
  // set itself up (make its sessions) presses that long from then.
  TPeerClock::time_point Until;
  TPeerClock::duration Press;
  // When an attack of a count gives up what it has not sent: the server did not take it
  // in good time.
  TPeerClock::time_point GiveUp;
  // Set by the memory watch when the daemon already holds more than the attack may make
  // it hold: stop, the verdict is in.
  const std::atomic<bool>& Stop;
  // The attack calls it once its pressure is on; the logins "during" begin then.
  std::function<void()> Pressing;
  // The logins "during" are done.
  std::function<bool()> DuringDone;
  // The attack tells What of its own work the server took (Sent) and how much of it was
  // answered (or done, as What says): at least Least, all that was sent unless given, must
  // be. Any thread.
  std::function<void(const std::string& What, int64_t Sent, int64_t Answered, int64_t Least)> Told;

  void Answered(const std::string& What, int64_t Sent, int64_t Answered, int64_t Least = -1) const {
    if (Told) Told(What, Sent, Answered, Least < 0 ? Sent : Least);
  }
  bool Pressed() const { return !Stop && TPeerClock::now() < Until; }
};

struct AttackPlan {
  std::string Name;
  DaemonOptions Options;
  // What the attack may make the daemon hold, in bytes, over its memory before.
  int64_t AllowedBytes = 0;
  // What the unit of Run's count is, for the report ("frames", "requests").
  std::string Unit = "frames";
  // False only for the calm clients alone: any attack must have called Pressing() and done
  // some work (Run answers more than 0), or its verdicts guard nothing.
  bool Attacks = true;
  // How long a new login may take while the attack presses; 0 for the calm logins' bound.
  Ms DuringPatience{0};
  // A login refused while the attack presses is tried again within that patience.
  bool RetryLogins = false;
  // When set, the health answers' p90 while the attack presses may exceed the calm p90 by
  // this much, or by the calm p90 itself when that is more (a busy machine's calm figure
  // moves with it): for attacks that should cost the service thread nothing a client sees.
  // Judged on the p90, so that one answer a busy machine's scheduler held up does not
  // decide, and only over kP90Answers answers or more on each side.
  Ms HealthP90Slack{0};
  // How long the attack may press; 0 for AttackSeconds().
  double Seconds = 0;
  // For an attack that would hold the service thread once, for a while, rather than slow
  // it throughout (a median or a p99 over the run hides such a hold): when above 0, the
  // calm client's worst health answer while the attack ran may be at most this many times
  // its worst calm one, or kWorstHealthFloor when that is more.
  double WorstHealthFactor = 0;
  // When set, the calm health answers' p99 while the attack presses may be at most this
  // many times the calm p99 of the same run, never judged below HealthP99Floor.
  double HealthP99Factor = 0;
  Ms HealthP99Floor{100};
  // When set, the calm session's answers' median while the attack presses may be at most
  // this many times its calm median.
  double FrameP50Factor = 0;
  // Runs the attack, leaves, and answers how many units it sent.
  std::function<int64_t(AttackContext&)> Run;
  // Verdicts of the attack's own, given the daemon's stderr lines written while it ran;
  // each failure's short name goes to Failed.
  std::function<void(const std::string& Stderr, std::vector<std::string>& Failed)> Judge;
};

// The fewest health answers a p90 is judged over: below that one or two answers decide it.
// The calm window holds 60 (one each 50 ms for 3 s), the attack's 80.
inline constexpr size_t kP90Answers = 40;

// The least bound on the calm client's worst health answer (AttackPlan::WorstHealthFactor):
// a busy machine's scheduler alone may hold one answer up this long.
inline constexpr double kWorstHealthFloor = 0.5;

// The calm clients' own growth over a run, and the sanitizer's quarantine of freed blocks:
// the memory any attack's allowance is given on top.
inline constexpr int64_t kCalmMemoryMarginBytes = int64_t(48) << 20;

class HostileTest : public FaultTest {
protected:
  void RunAttack(AttackPlan& Plan);

private:
  void Check(bool Ok, const std::string& Short, const std::string& Detail) {
    if (Ok) return;
    failed_.push_back(Short);
    ADD_FAILURE() << Detail;
  }

  std::vector<std::string> failed_;
};

// The attacks that make hundreds of sessions or 60 MiB frames: each takes a core or a
// gigabyte of the machine for its run, so ctest runs no two of them at once (a
// RESOURCE_LOCK, tools/CMakeLists.txt), while the light ones run beside them.
class HeavyHostileTest : public HostileTest {};

inline double Mib(int64_t KiB) { return double(KiB) / 1024; }

inline void HostileTest::RunAttack(AttackPlan& Plan) {
  const double pressSeconds = Plan.Seconds > 0 ? Plan.Seconds : AttackSeconds();
  InOwnNetwork([&] {
    ASSERT_TRUE(StartDaemon(Plan.Options));
    const pid_t service = Server().Pid();  // the service loop runs on the main thread
    const std::string serviceName = Server().ThreadName(service);
    const bool ipv6 = HaveIpv6Loopback();
    if (!ipv6) std::printf("%s: no IPv6 loopback here; new logins are tried over IPv4 only\n", Plan.Name.c_str());

    HealthProbe health(Port(), Ms(50));
    ASSERT_TRUE(health.Start());
    // The calm session: 768 x 576 pictures, 10 a second.
    SteadyStream stream(Port(), CalmPictures(), Ms(100));
    ASSERT_EQ(stream.Error(), "");
    stream.Start();
    Relogger relogger(Port(), ipv6);
    relogger.Start();
    for (const auto until = TPeerClock::now() + Ms(10000); stream.Answered() < 5 && TPeerClock::now() < until;) {
      std::this_thread::sleep_for(Ms(20));
    }
    ASSERT_GE(stream.Answered(), 5u) << "the calm session was not answered";
    // Past the catch-up of the session's start, so that the calm rate is the steady one.
    std::this_thread::sleep_for(SteadyStream::kCatchUp + Ms(500));

    // The calm figures.
    const auto calmFrom = TPeerClock::now();
    const double serviceCalmFrom = Server().ThreadCpuSeconds(service);
    std::this_thread::sleep_for(Ms(3000));
    const auto calmTo = TPeerClock::now();
    const double serviceCalm = (Server().ThreadCpuSeconds(service) - serviceCalmFrom) / SecondsSince(calmFrom);
    const double calmRate = stream.Rate(calmFrom, calmTo);
    std::vector<double> calmLogins;
    for (const char* host : {"127.0.0.1", "::1", "127.0.0.1", "::1"}) {
      if (std::string(host) == "::1" && !ipv6) continue;
      const double seconds = LoginSeconds(host, Port(), Ms(20000));
      ASSERT_GE(seconds, 0) << "a calm login over " << host << " failed";
      calmLogins.push_back(seconds);
    }
    std::sort(calmLogins.begin(), calmLogins.end());
    const Ms loginPatience(int64_t(1000 * LatencyBound(Median(calmLogins), 5.0)));
    const Ms duringPatience = Plan.DuringPatience.count() > 0 ? Plan.DuringPatience : loginPatience;
    ASSERT_TRUE(health.AwaitAnswers(calmTo));
    const std::vector<double> calmHealth = health.Latencies(calmFrom, calmTo);

    // The attack, with the memory watch and the logins during it.
    const int descriptorsBefore = Server().OpenDescriptors();
    const size_t stderrBefore = Server().Errors().size();
    const RssWatch memory(Server());
    const int64_t rssBefore = memory.BeforeKiB();
    const int64_t allowedKiB = (Plan.AllowedBytes + kCalmMemoryMarginBytes) >> 10;
    // Past the allowance the verdict is in: the attack stops at half as much again, and far
    // past it the daemon goes, before it takes the machine's memory.
    const int64_t stopKiB = allowedKiB * 3 / 2 + (128 << 10), killKiB = 3 * allowedKiB + (1 << 20);
    std::atomic<bool> stop{false}, watching{true};
    std::atomic<int64_t> sampledPeak{rssBefore};
    std::thread watch([&] {
      while (watching) {
        const int64_t rss = Server().RssKiB();
        sampledPeak = std::max<int64_t>(sampledPeak, rss);
        if (rss - rssBefore > stopKiB) stop = true;
        if (rss - rssBefore > killKiB) kill(Server().Pid(), SIGKILL);
        std::this_thread::sleep_for(Ms(20));
      }
    });
    std::mutex pressingLock;
    std::condition_variable pressingSet;
    bool pressing = false;
    std::atomic<bool> duringDone{false};
    double during4 = -1, during6 = ipv6 ? -1 : 0;
    std::thread during([&] {
      {
        std::unique_lock lock(pressingLock);
        pressingSet.wait_for(lock, Ms(5000), [&] { return pressing; });
      }
      std::thread v6([&] {
        if (ipv6) during6 = LoginSeconds("::1", Port(), duringPatience, Plan.RetryLogins);
      });
      during4 = LoginSeconds("127.0.0.1", Port(), duringPatience, Plan.RetryLogins);
      v6.join();
      duringDone = true;
    });
    const auto from = TPeerClock::now();
    const double serviceFrom = Server().ThreadCpuSeconds(service);
    const auto until = from + std::chrono::duration_cast<Ms>(std::chrono::duration<double>(pressSeconds));
    struct Account {
      std::string what;
      int64_t sent, answered, least;
    };
    std::mutex toldLock;
    std::vector<Account> told;
    AttackContext context{Port(), until, until - from, until + Ms(20000), stop,
                          [&] {
                            const std::lock_guard lock(pressingLock);
                            pressing = true;
                            pressingSet.notify_all();
                          },
                          [&] { return bool(duringDone); },
                          [&](const std::string& What, int64_t Sent, int64_t Answered, int64_t Least) {
                            const std::lock_guard lock(toldLock);
                            told.push_back({What, Sent, Answered, Least});
                          }};
    const int64_t units = Plan.Run(context);
    const auto left = TPeerClock::now();
    const bool pressed = [&] {
      const std::lock_guard lock(pressingLock);
      return pressing;
    }();
    // The daemon has dealt with the attack once it has closed the attackers' connections.
    while (Server().Running() && Server().OpenDescriptors() > descriptorsBefore && SecondsSince(left) < 20) {
      std::this_thread::sleep_for(Ms(20));
    }
    const bool attackersClosed = !Server().Running() || Server().OpenDescriptors() <= descriptorsBefore;
    // A calm rate over a few frames would be decided by one frame more or less.
    while (SecondsSince(from) < AttackSeconds()) std::this_thread::sleep_for(Ms(20));
    const auto to = TPeerClock::now();
    const double serviceSeconds = Server().ThreadCpuSeconds(service) - serviceFrom;
    // The kernel's peak; the samples' where the daemon has gone.
    const int64_t peak = std::max<int64_t>(sampledPeak, rssBefore + memory.GrowthKiB());
    during.join();
    watching = false;
    watch.join();
    const double duringRate = stream.Rate(from, to);
    const bool healthAnswered = health.AwaitAnswers(to);
    const std::vector<double> duringHealth = health.Latencies(from, to);
    const std::vector<double> duringLogins = relogger.Seconds(from, to);
    const std::string stderrDuring = Server().Errors().substr(stderrBefore);

    // After the attack.
    const double after4 = LoginSeconds("127.0.0.1", Port(), loginPatience);
    const double after6 = ipv6 ? LoginSeconds("::1", Port(), loginPatience) : 0;
    int64_t retained = -1;
    if (!ReportPath().empty()) {
      while (SecondsSince(left) < 10) std::this_thread::sleep_for(Ms(50));
      retained = Server().RssKiB();
    }

    const double servicePerUnit =
        units > 0 ? std::max(0.0, serviceSeconds - serviceCalm * std::chrono::duration<double>(to - from).count()) /
                        double(units)
                  : 0;
    std::printf("%s: %lld %s in %.1f s; calm session %.2f -> %.2f frames/s; health p50 %.1f -> %.1f ms, p99 %.1f "
                "-> %.1f ms, worst %.1f -> %.1f ms (%zu unanswered); logins %.3f s calm, %.3f s during (IPv4 %.3f s, "
                "IPv6 %.3f s), after %.3f / %.3f s; service thread \"%s\" %.3f ms per unit (%.2f s in all, %.1f%% of "
                "a core calm); memory %.1f MiB before, peak %.1f MiB (allowed +%.1f MiB)%s\n",
                Plan.Name.c_str(), (long long)units, Plan.Unit.c_str(), std::chrono::duration<double>(to - from).count(),
                calmRate, duringRate, 1000 * Median(calmHealth), 1000 * Median(duringHealth),
                1000 * Percentile(calmHealth, 0.99), 1000 * Percentile(duringHealth, 0.99), 1000 * Max(calmHealth),
                1000 * Max(duringHealth), health.Unanswered(),
                Median(calmLogins), Median(duringLogins), during4, during6, after4, after6,
                serviceName.c_str(), 1000 * servicePerUnit, serviceSeconds, 100 * serviceCalm,
                Mib(rssBefore), Mib(peak), Mib(allowedKiB),
                retained < 0 ? "" : (", " + std::to_string(retained >> 10) + " MiB 10 s after").c_str());

    for (const Account& t : told) {
      std::printf("%s: %s: %lld of %lld (at least %lld)\n", Plan.Name.c_str(), t.what.c_str(), (long long)t.answered,
                  (long long)t.sent, (long long)t.least);
    }

    // The verdicts.
    if (Plan.Attacks) {
      Check(pressed, "never pressed", "the attack never called Pressing(): nothing was judged under its pressure");
      Check(units > 0, "no work", "the attack did no work (0 " + Plan.Unit + "): nothing was judged under it");
    }
    for (const Account& t : told) {
      Check(t.answered >= t.least, t.what,
            "the attack's " + t.what + ": " + std::to_string(t.answered) + " of " + std::to_string(t.sent) +
                ", at least " + std::to_string(t.least) + " should have been");
    }
    Check(duringRate >= 0.9 * calmRate, "calm rate",
          "the calm session fell to " + std::to_string(duringRate) + " frames/s from " + std::to_string(calmRate));
    Check(!stream.Closed() && !health.Closed(), "calm closed", "a calm client's connection was closed");
    Check(stream.Unanswered() == 0, "calm unanswered", "a calm frame went unanswered for 20 s");
    Check(healthAnswered, "health unanswered", "a health request sent while the attack pressed went unanswered for 20 s");
    if (Plan.HealthP90Slack.count() > 0) {
      Check(calmHealth.size() >= kP90Answers && duringHealth.size() >= kP90Answers, "health answers",
            "too few health answers to judge their p90: " + std::to_string(calmHealth.size()) + " calm, " +
                std::to_string(duringHealth.size()) + " during, at least " + std::to_string(kP90Answers) + " each");
      const double slack = std::max(std::chrono::duration<double>(Plan.HealthP90Slack).count(), P90(calmHealth));
      Check(P90(duringHealth) <= P90(calmHealth) + slack, "health p90",
            "the health answers' p90 went from " + std::to_string(1000 * P90(calmHealth)) + " ms calm to " +
                std::to_string(1000 * P90(duringHealth)) + " ms; allowed " +
                std::to_string(1000 * (P90(calmHealth) + slack)) + " ms");
    }
    if (Plan.WorstHealthFactor > 0) {
      const double bound = std::max(kWorstHealthFloor, Plan.WorstHealthFactor * Max(calmHealth));
      Check(Max(duringHealth) <= bound, "worst health",
            "the calm client's worst health answer took " + std::to_string(Max(duringHealth)) + " s, " +
                std::to_string(Max(calmHealth)) + " s calm; allowed " + std::to_string(bound) + " s");
    }
    if (Plan.FrameP50Factor > 0) {
      const double calmFrames = Median(stream.Latencies(calmFrom, calmTo));
      const double duringFrames = Median(stream.Latencies(from, to));
      std::printf("%s: calm session's answers p50 %.1f -> %.1f ms\n", Plan.Name.c_str(), 1000 * calmFrames,
                  1000 * duringFrames);
      Check(duringFrames <= Plan.FrameP50Factor * calmFrames, "frame p50",
            "the calm session's answers' median rose to " + std::to_string(duringFrames) + " s from " +
                std::to_string(calmFrames) + " s calm");
    }
    if (Plan.HealthP99Factor > 0) {
      const double bound = std::max(Plan.HealthP99Factor * Percentile(calmHealth, 0.99),
                                    std::chrono::duration<double>(Plan.HealthP99Floor).count());
      Check(Percentile(duringHealth, 0.99) <= bound, "health p99",
            "the health answers' p99 rose to " + std::to_string(Percentile(duringHealth, 0.99)) + " s from " +
                std::to_string(Percentile(calmHealth, 0.99)) + " s calm; bound " + std::to_string(bound) + " s");
    }
    Check(attackersClosed, "attackers kept", "the daemon still held the attackers' connections 20 s after they left");
    Check(during4 >= 0, "login v4 during", "no new login over IPv4 while the attack pressed");
    Check(during6 >= 0, "login v6 during", "no new login over IPv6 while the attack pressed");
    Check(after4 >= 0, "login v4 after", "no new login over IPv4 after the attack");
    Check(after6 >= 0, "login v6 after", "no new login over IPv6 after the attack");
    Check(memory.Started(), "no VmHWM", "the daemon's VmHWM could not be started again");
    Check(peak - rssBefore <= allowedKiB, "peak memory",
          "the daemon's memory peaked " + std::to_string(peak - rssBefore) + " KiB over its " +
              std::to_string(rssBefore) + " KiB before; allowed " + std::to_string(allowedKiB) + " KiB");
    if (retained >= 0) {
      Check(retained <= 2 * rssBefore && retained - rssBefore <= allowedKiB, "retained memory",
            "10 s after the attack the daemon still held " + std::to_string(retained) + " KiB, " +
                std::to_string(rssBefore) + " KiB before");
    }
    if (Plan.Judge) {
      const size_t before = failed_.size();
      Plan.Judge(stderrDuring, failed_);
      for (size_t i = before; i < failed_.size(); ++i) ADD_FAILURE() << Plan.Name << ": " << failed_[i];
    }

    stream.Stop();
    relogger.Stop();
    health.Stop();
    const bool running = Server().Running();
    Check(running, "daemon ended", "the daemon ended: " + Server().EndText());
    if (running) Check(Server().Stop(SIGTERM) == 0, "unclean stop", "the daemon did not stop cleanly");
    if (!failed_.empty()) std::printf("the daemon's stderr:\n%s\n", Server().Errors().substr(0, 4000).c_str());

    if (!ReportPath().empty()) {
      std::string failed;
      for (const std::string& f : failed_) failed += (failed.empty() ? "" : ", ") + f;
      char line[2048];
      std::snprintf(line, sizeof line,
                    "{\"attack\": \"%s\", \"units\": %lld, \"unit\": \"%s\", \"seconds\": %.1f, \"fps_calm\": %.2f, "
                    "\"fps_during\": %.2f, \"health_p50_calm_ms\": %.1f, \"health_p99_calm_ms\": %.1f, "
                    "\"health_p50_during_ms\": %.1f, \"health_p99_during_ms\": %.1f, \"health_worst_calm_ms\": %.1f, "
                    "\"health_worst_during_ms\": %.1f, \"health_unanswered\": %zu, "
                    "\"service_thread\": \"%s\", \"service_ms_per_unit\": %.3f, \"rss_before_mib\": %.1f, "
                    "\"peak_mib\": %.1f, \"allowed_mib\": %.1f, \"retained_mib\": %.1f, \"failed\": \"%s\"}\n",
                    Plan.Name.c_str(), (long long)units, Plan.Unit.c_str(),
                    std::chrono::duration<double>(to - from).count(), calmRate, duringRate,
                    1000 * Median(calmHealth), 1000 * Percentile(calmHealth, 0.99), 1000 * Median(duringHealth),
                    1000 * Percentile(duringHealth, 0.99), 1000 * Max(calmHealth), 1000 * Max(duringHealth),
                    health.Unanswered(), serviceName.c_str(),
                    1000 * servicePerUnit, Mib(rssBefore), Mib(peak), Mib(allowedKiB), Mib(retained), failed.c_str());
      std::ofstream(ReportPath(), std::ios::app) << line;
    }
  });
}

}  // namespace ostravix::faults::hostile

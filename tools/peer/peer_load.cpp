#include "tools/peer/peer_load.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "core/base/text_compare.h"
#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_client.h"
#include "tools/peer/peer_config_json.h"
#include "tools/peer/peer_discover.h"
#include "tools/peer/peer_frame_outcome.h"
#include "tools/peer/peer_frames.h"
#include "tools/peer/peer_load_stats.h"
#include "tools/peer/peer_run.h"

namespace ostravix::peer {

size_t SessionStartFrame(const std::vector<TFrame>& Frames, size_t Wanted) {
  if (Frames.empty()) return 0;
  Wanted %= Frames.size();
  for (size_t i = Wanted + 1; i-- > 0;) {
    if (IsKeyFrame(Frames[i])) return i;
  }
  for (size_t i = Wanted + 1; i < Frames.size(); ++i) {
    if (IsKeyFrame(Frames[i])) return i;
  }
  return Wanted;
}

TSessionStart SessionStart(const std::vector<TFrame>& Frames, size_t Index) {
  if (Frames.empty()) return {};
  const size_t wanted = Index % Frames.size();
  const size_t frame = SessionStartFrame(Frames, wanted);
  return {frame, wanted > frame ? wanted - frame : 0};
}

namespace {

using Clock = TPeerClock;

Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

double SecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// What every connection adds to, and the progress line reads.
struct TLoadShared {
  std::atomic<uint64_t> Sent{0};
  std::atomic<uint64_t> Answered{0};
  std::mutex Lock;
  TLatencySamples Latencies;               // under Lock
  TLatencySamples LastSecond;              // under Lock: since the last progress line
  std::map<std::string, uint64_t> Answers;  // under Lock
  uint64_t Failed = 0;                      // under Lock
  TFrameOutcome Outcome;                    // under Lock: its Failed only
};

struct TLoadSession {
  String Name;
  size_t Index = 0;  // over the whole run: spreads the start times and the first frames
  Clock::time_point Due;
  size_t NextFrame = 0;  // counts on from the session's first frame; taken modulo the frames
  size_t Holdback = 0;   // frame intervals before the first frame (SessionStart)
  std::deque<Clock::time_point> Waiting;  // send times of the frames not yet answered
  bool Created = false;
  uint64_t Sent = 0;
  uint64_t Answered = 0;
};

class TLoadConnection {
public:
  TLoadConnection(const TPeerOptions& o, const std::vector<TFrame>& Frames, TLoadShared& Shared, size_t Index,
                  const TDiscoveredServer& Target)
      : o_(o), frames_(Frames), shared_(Shared), target_(Target), client_(sink_, Clock::now(), Seconds(o.AnswerTimeout)) {
    client_.SetEcho(false);
    for (int32_t k = 0; k < o.Sessions; ++k) {
      TLoadSession s;
      s.Index = Index * size_t(o.Sessions) + size_t(k);
      s.Name = "load-" + std::to_string(Index + 1) + "-" + std::to_string(k + 1);
      const TSessionStart start = SessionStart(Frames, s.Index);
      s.NextFrame = start.Frame;
      s.Holdback = start.Holdback;
      sessions_.push_back(std::move(s));
    }
  }

  // Connects, logs in and creates the sessions (a created session takes frames at once).
  void Prepare(const TAnalyticsEngineConfigurationData& Configuration, const std::string& Password) {
    bool refused = false;
    if (!client_.Connect(target_.Host, target_.Port, error_, o_.Tls) || !client_.Login(o_.Admin, Password, refused, error_)) {
      exit_ = refused ? kPeerExitRefused : kPeerExitFailed;
      return;
    }
    for (TLoadSession& s : sessions_) {
      TCommCommandAnalyticsCreateSession request(s.Name, Configuration);
      if (!client_.Connection().Send(request)) return Fail("the connection closed");
    }
    size_t answers = 0;
    const auto deadline = Clock::now() + Seconds(o_.AnswerTimeout);
    while (answers < sessions_.size()) {
      auto r = client_.Next(deadline);
      if (!r) return Fail("no answer to create-session");
      if (!SameText(r->Command, CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>())) continue;
      if (TLoadSession* s = Find(r->Params.ReadStringParam("Name", true))) {
        ++answers;
        s->Created = r->Params.ReadStringParam("ResponseCode", true) == "crcOK";
        if (!s->Created) ++refused_;
      }
    }
    if (refused_ > 0) {
      exit_ = kPeerExitRefused;
      error_ = "session refused";
    }
  }

  // Sends frames until End, each session at the run's rate from its own offset after Start.
  // In lockstep a session awaiting an answer lets its turns pass, and an answer may free a
  // session due before the one awaited.
  void Stream(Clock::time_point Start, Clock::time_point End) {
    const auto interval = Seconds(1.0 / o_.Fps);
    const size_t total = sessions_.size() * size_t(o_.Connections);
    for (TLoadSession& s : sessions_) {
      s.Due = Start + std::chrono::duration_cast<Clock::duration>(
                          interval * (double(s.Holdback) + double(s.Index) / double(total)));
    }
    while (true) {
      TLoadSession* next = NextToSend();
      if (next && next->Due >= End) return;
      bool freed = false;
      while (auto r = client_.Next(next ? next->Due : End)) {
        if (Handle(*r) && o_.Lockstep) {
          freed = true;
          break;
        }
      }
      if (freed) continue;
      if (!next) {
        // Every session awaits its answer, and the flow's time is up or the connection gone.
        if (client_.Connection().Ended()) Fail("the connection closed while streaming");
        return;
      }
      TLoadSession& s = *next;
      const auto now = Clock::now();
      const TFrame& frame = frames_[s.NextFrame++ % frames_.size()];
      if (!client_.SendFrame(s.Name, frame.Data, frame.Type)) {
        return Fail("the connection closed while streaming");
      }
      s.Waiting.push_back(now);
      ++s.Sent;
      ++shared_.Sent;
      s.Due = std::max(s.Due + interval, now);
    }
  }

  // Reads answers until none is owed, or none has come for Quiet.
  void Drain(Clock::duration Quiet) {
    auto deadline = Clock::now() + Quiet;
    while (Unanswered() > 0) {
      auto r = client_.Next(deadline);
      if (!r) return;
      if (Handle(*r)) deadline = Clock::now() + Quiet;
    }
  }

  void DeleteSessions() {
    for (TLoadSession& s : sessions_) {
      if (s.Created && !client_.Connection().Ended() && !client_.DeleteSession(s.Name)) {
        Fail("no answer to delete-session");
      }
    }
  }

  bool Usable() const { return exit_ == kPeerExitOk; }
  int ExitCode() const { return exit_; }
  const std::string& Error() const { return error_; }
  const TDiscoveredServer& Target() const { return target_; }
  uint64_t Refused() const { return refused_; }
  uint64_t Unanswered() const {
    uint64_t n = 0;
    for (const TLoadSession& s : sessions_) n += s.Waiting.size();
    return n;
  }
  void AddTo(TLoadServerTally& t) const {
    ++t.Connections;
    for (const TLoadSession& s : sessions_) {
      t.Sessions += s.Created;
      t.FramesSent += s.Sent;
      t.FramesAnswered += s.Answered;
    }
  }

  // The connection has failed; the first error is the one reported.
  void Fail(const std::string& Error) {
    if (exit_ == kPeerExitOk) error_ = Error;
    exit_ = kPeerExitFailed;
  }

private:
  // The session due first among those that may send; nullptr when every one awaits its
  // answer (lockstep).
  TLoadSession* NextToSend() {
    TLoadSession* next = nullptr;
    for (TLoadSession& s : sessions_) {
      if (o_.Lockstep && !s.Waiting.empty()) continue;
      if (!next || s.Due < next->Due) next = &s;
    }
    return next;
  }

  TLoadSession* Find(const String& Name) {
    for (TLoadSession& s : sessions_) {
      if (s.Name == Name) return &s;
    }
    return nullptr;
  }

  // Takes in a frame's answer (true); anything else is only counted by the client.
  bool Handle(TPeerReceived& r) {
    if (!SameText(r.Command, CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>())) return false;
    TLoadSession* s = Find(r.Params.ReadStringParam("Name", true));
    if (s == nullptr) return false;
    const std::string code = r.Params.ReadStringParam("ResponseCode", true);
    const std::string error = r.Params.ReadStringParam("SessionErrorCode", true);
    ++s->Answered;
    ++shared_.Answered;
    std::lock_guard lock(shared_.Lock);
    if (!s->Waiting.empty()) {
      const auto micros = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(r.At - s->Waiting.front()).count());
      shared_.Latencies.Add(micros);
      shared_.LastSecond.Add(micros);
      s->Waiting.pop_front();
    }
    ++shared_.Answers[code];
    if (!IsAnalysedAnswer(code, error)) {
      ++shared_.Failed;
      ++shared_.Outcome.Failed[FailureKey(code, error)];
    }
    return true;
  }

  const TPeerOptions& o_;
  const std::vector<TFrame>& frames_;
  TLoadShared& shared_;
  TDiscoveredServer target_;
  std::ostringstream sink_;  // the client prints nothing: echo is off
  TPeerClient client_;
  std::vector<TLoadSession> sessions_;
  uint64_t refused_ = 0;
  int exit_ = kPeerExitOk;
  std::string error_;
};

// The frames of --folder or --video, encoded once for every session to share.
bool LoadFrames(const TPeerOptions& o, std::vector<TFrame>& Frames, std::string& Error) {
  auto source = o.Folder.empty() ? OpenVideoFrames(o.Video, Error, o.FrameWidth, o.FrameHeight)
                                 : OpenFolderFrames(o.Folder, Error);
  if (!source) return false;
  TFrame frame;
  while (Frames.size() < kMaxLoadFrames && source->Next(frame, Error)) Frames.push_back(frame);
  if (!Error.empty()) return false;
  if (Frames.empty()) Error = "the source holds no frame";
  return !Frames.empty();
}

bool ChooseTargets(const TPeerOptions& o, std::vector<TDiscoveredServer>& Targets, std::ostream& Err) {
  if (o.Discover == 0) {
    Targets = {{o.Host, o.Port, 0}};
    return true;
  }
  const std::vector<TDiscoveredServer> heard = ListenForServers(o.Discover, o.Tls.Enabled);
  if (heard.empty()) {
    Err << "ostravix-peer: no analytics server heard in " << o.Discover << " s\n";
    return false;
  }
  Targets = RankByLoad(heard, Seconds(o.AnswerTimeout), Err, o.Tls);
  if (Targets.empty()) {
    Err << "ostravix-peer: none of the " << heard.size() << " analytics servers heard logged in and gave a possible load"
        << " within " << o.AnswerTimeout << " s\n";
  }
  return !Targets.empty();
}

// Runs Step for every connection, each on a thread of its own, and waits for them all;
// meanwhile calls Watch every 50 ms.
template <class F>
void OnEveryConnection(std::vector<std::unique_ptr<TLoadConnection>>& Connections, F Step,
                       const std::function<void()>& Watch = nullptr) {
  std::atomic<size_t> done{0};
  std::vector<std::thread> threads;
  for (auto& c : Connections) {
    threads.emplace_back([&, c = c.get()] {
      try {
        Step(*c);
      } catch (const std::exception& e) {
        c->Fail(e.what());  // no secure random source, out of memory: this connection fails alone
      } catch (...) {
        c->Fail("an unexpected failure");
      }
      ++done;
    });
  }
  while (Watch && done < Connections.size()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Watch();
  }
  for (std::thread& t : threads) t.join();
}

// One end of the measured window: when, the server's sample and the counts so far.
struct TWindowEdge {
  Clock::time_point At;
  TProcessSample Server;
  uint64_t Sent = 0;
  uint64_t Answered = 0;
};

TWindowEdge MarkWindow(const TPeerOptions& o, const TLoadShared& Shared) {
  TWindowEdge e;
  if (o.ServerPid != 0) e.Server = SampleProcess(o.ServerPid);
  e.At = Clock::now();
  e.Sent = Shared.Sent;
  e.Answered = Shared.Answered;
  return e;
}

void SetWindow(const TWindowEdge& Open, const TWindowEdge& Close, TLoadSummary& s) {
  const long ticks = sysconf(_SC_CLK_TCK);
  s.Measured.Seconds = SecondsBetween(Open.At, Close.At);
  s.Measured.FramesSent = Close.Sent - Open.Sent;
  s.Measured.FramesAnswered = Close.Answered - Open.Answered;
  s.Start = Open.Server;
  s.End = Close.Server;
  s.Measured.ServerCpuSeconds = CpuSecondsBetween(s.Start, s.End, ticks);
  s.CpuPercent = CpuPercentOfOneCore(s.Start, s.End, s.Measured.Seconds, ticks);
}

void Summarize(const std::vector<std::unique_ptr<TLoadConnection>>& Connections, const std::vector<TDiscoveredServer>& Targets,
               TLoadShared& Shared, TLoadSummary& s) {
  for (const TDiscoveredServer& t : Targets) s.Servers.push_back({t.Host, t.Port});
  for (const auto& c : Connections) {
    for (TLoadServerTally& t : s.Servers) {
      if (t.Host == c->Target().Host && t.Port == c->Target().Port) c->AddTo(t);
    }
    s.FramesUnanswered += c->Unanswered();
    s.SessionsRefused += c->Refused();
    s.ExitCode = std::max(s.ExitCode, c->ExitCode());
  }
  s.FramesSent = Shared.Sent;
  s.FramesAnswered = Shared.Answered;
  std::lock_guard lock(Shared.Lock);
  s.Answers = Shared.Answers;
  s.FramesFailed = Shared.Failed;
  s.P50Ms = Shared.Latencies.PercentileMs(50);
  s.P99Ms = Shared.Latencies.PercentileMs(99);
  s.MaxMs = Shared.Latencies.MaxMs();
}

}  // namespace

int RunLoad(const TPeerOptions& o, const std::string& Password, std::ostream& Out, std::ostream& Err) {
  const auto runStart = Clock::now();
  TLoadSummary summary;
  summary.Connections = o.Connections;
  summary.Sessions = o.Connections * o.Sessions;
  summary.Fps = o.Fps;
  summary.Lockstep = o.Lockstep;
  summary.ServerPid = o.ServerPid;
  const auto finish = [&](int Code) {
    summary.ExitCode = std::max(summary.ExitCode, Code);
    summary.Seconds = SecondsBetween(runStart, Clock::now());
    Out << FormatLoadSummary(summary) << '\n';
    Out.flush();
    return summary.ExitCode;
  };

  std::vector<TFrame> frames;
  std::string error;
  auto configuration = LoadEngineConfiguration(o, error);
  if (!configuration || !LoadFrames(o, frames, error)) {
    Err << "ostravix-peer: " << error << '\n';
    return finish(kPeerExitFailed);
  }
  summary.FramesInLoop = frames.size();
  std::vector<TDiscoveredServer> targets;
  if (!ChooseTargets(o, targets, Err)) return finish(kPeerExitFailed);

  TLoadShared shared;
  std::vector<std::unique_ptr<TLoadConnection>> connections;
  const std::vector<size_t> spread = SpreadConnections(targets.size(), size_t(o.Connections));
  for (size_t i = 0; i < spread.size(); ++i) {
    connections.push_back(std::make_unique<TLoadConnection>(o, frames, shared, i, targets[spread[i]]));
  }
  OnEveryConnection(connections, [&](TLoadConnection& c) { c.Prepare(*configuration, Password); });
  const bool ready = std::all_of(connections.begin(), connections.end(), [](const auto& c) { return c->Usable(); });

  if (ready) {
    // With no warm-up the window opens before the first frame, as the flow starts.
    std::optional<TWindowEdge> open;
    if (o.Warmup == 0) open = MarkWindow(o, shared);
    const auto start = Clock::now();
    const auto end = start + Seconds(o.RunSeconds);
    const auto warm = start + Seconds(o.Warmup);
    auto progress = start + std::chrono::seconds(1);
    OnEveryConnection(
        connections,
        [&](TLoadConnection& c) {
          c.Stream(start, end);
          c.Drain(Seconds(o.Linger));
        },
        [&] {
          const auto now = Clock::now();
          if (!open && now >= warm) open = MarkWindow(o, shared);
          if (now < progress) return;
          progress += std::chrono::seconds(1);
          // Taken out whole, so the connections wait for a swap, not for a copy of the run.
          TLatencySamples recent;
          {
            std::lock_guard lock(shared.Lock);
            std::swap(recent, shared.LastSecond);
          }
          Err << FormatLoadProgress(SecondsBetween(start, now), shared.Sent, shared.Answered, recent.PercentileMs(99))
              << '\n';
        });
    // Every connection ended before the warm-up did: the window is empty.
    const TWindowEdge close = MarkWindow(o, shared);
    SetWindow(open.value_or(close), close, summary);
  }
  OnEveryConnection(connections, [](TLoadConnection& c) { c.DeleteSessions(); });
  for (const auto& c : connections) {
    if (!c->Error().empty()) Err << "ostravix-peer: " << c->Target().Host << ":" << c->Target().Port << ": " << c->Error() << '\n';
  }
  Summarize(connections, targets, shared, summary);
  TFrameOutcome& outcome = shared.Outcome;
  outcome.Sent = summary.FramesSent;
  outcome.Analysed = AnalysedOf(outcome.Sent, summary.FramesAnswered, outcome.Failed);
  outcome.Unanswered = summary.FramesUnanswered;
  outcome.Lockstep = o.Lockstep;
  Err << DescribeFrameOutcome(outcome);
  // A connection's own failure says more than the frames it could not get analysed.
  const bool failed = !ready || summary.ExitCode != kPeerExitOk;
  return finish(!failed && NothingAnalysed(outcome) ? kPeerExitNothingAnalysed : kPeerExitOk);
}

}  // namespace ostravix::peer

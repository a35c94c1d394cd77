/*
 * Runs one verb of the peer tool from start to finish. PeerMain parses the arguments and reads the
 * secrets. RunPeer builds one client, adding a picture-saving hook when asked. RunVerb reads any
 * session inputs before it connects and logs in, then dispatches by verb. For create-session and
 * stream, RunSessionVerb creates the session, streams through StreamFrames, lingers, deletes the
 * session and turns the client's tally into an exit code. Load leaves before any client here is
 * made; for every other verb the exit code is stored in the tally before the summary prints.
 */
#include "tools/peer/peer_run.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/base/text_compare.h"
#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_admin.h"
#include "tools/peer/peer_client.h"
#include "tools/peer/peer_config_json.h"
#include "tools/peer/peer_frame_outcome.h"
#include "tools/peer/peer_frames.h"
#include "tools/peer/peer_load.h"

namespace ostravix::peer {
namespace {

// Converts the options' fractional seconds to the client clock's own duration, so 0.04 becomes 40
// ms in whatever tick that clock uses.
TPeerClock::duration Seconds(double s) {
  return std::chrono::duration_cast<TPeerClock::duration>(std::chrono::duration<double>(s));
}

// Keeps the picture of every received picture event as <session>-<n>.jpg in Folder.
void SavePicture(TPeerClient& client, const std::string& Folder, TPeerReceived& r) {
  // Only analytics-event commands can carry a picture; every other received command is ignored.
  if (!SameText(r.Command, CommandNameOf<TCommCommandAnalyticsEvent>())) return;
  TCommCommandAnalyticsEvent event;
  event.LoadParams(r.Params);
  // The event's data is polymorphic: an event that is not a picture, or a picture with no JPEG
  // bytes, saves nothing.
  const auto* picture = dynamic_cast<const TAnalyticsPictureEvent*>(event.Data.get());
  if (picture == nullptr || picture->FJPEGData.empty()) return;
  TPeerTally& tally = client.Tally();
  // Numbered one past the count already saved, so the third saved picture of session s1 is
  // s1-3.jpg; a failed write leaves the count as it was, so the next picture reuses that number.
  const std::string name = tally.Session + "-" + std::to_string(tally.PicturesSaved + 1) + ".jpg";
  // filename() drops any directory part of the built name, so the file lands directly in Folder.
  std::ofstream out(std::filesystem::path(Folder) / std::filesystem::path(name).filename(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(picture->FJPEGData.data()),
            static_cast<std::streamsize>(picture->FJPEGData.size()));
  // Counted only when the whole write succeeded, and that count decides the next picture's number.
  if (out) ++tally.PicturesSaved;
}

// Sends every frame of Source, paced by --fps and, with --lockstep, each after the
// previous one's answer; prints whatever arrives meanwhile.
bool StreamFrames(TPeerClient& client, TFrameSource& source, const TPeerOptions& o, std::ostream& Err) {
  // With --fps 25 the interval is 40 ms; with --fps 0 or less the interval is zero and frames go
  // unpaced.
  const auto interval = o.Fps > 0 ? Seconds(1.0 / o.Fps) : TPeerClock::duration::zero();
  // The first frame is due at once. Each later one is due one interval after the previous due
  // time, not after the actual send, so one late frame does not shift the rest of the schedule.
  auto due = TPeerClock::now();
  TFrame frame;
  std::string error;
  // Next returns false both at the end of the source and on a read error; after the loop, error
  // tells the two apart.
  while (source.Next(frame, error)) {
    if (interval > TPeerClock::duration::zero()) {
      // Print what arrives while waiting for the frame's turn.
      while (client.Next(due)) {
      }
      // Sleeps out whatever time is left once the receive loop above has returned.
      std::this_thread::sleep_until(due);
      due += interval;
    }
    // A failed send ends the stream at once; the caller still lingers and deletes the session.
    if (!client.SendFrame(frame)) {
      Err << "ostravix-peer: the connection closed while streaming\n";
      return false;
    }
    // Lockstep waits for this frame's answer before the next frame is read; otherwise it only
    // drains what has already arrived, without waiting.
    if (o.Lockstep) {
      client.WaitFrameAnswer(o.Session);
    } else {
      while (client.Next(TPeerClock::now())) {
      }
    }
  }
  // A source error fails the stream even when some frames were already sent.
  if (!error.empty()) {
    Err << "ostravix-peer: " << error << '\n';
    return false;
  }
  return true;
}

// What a session verb reads from files and folders: read before connecting, so that a
// mistyped name costs no login and says why.
struct TSessionInputs {
  std::unique_ptr<TAnalyticsEngineConfigurationData> Configuration;
  std::unique_ptr<TFrameSource> Source;  // stream only
};

// Opens the frame source (stream only: --folder when given, else the video), then the engine
// configuration, then the pictures folder. It stops at the first error, and all of this happens
// before any connection.
bool PrepareSessionInputs(const TPeerOptions& o, TSessionInputs& In, std::ostream& Err) {
  std::string error;
  if (o.Verb == TPeerVerb::Stream) {
    In.Source = o.Folder.empty() ? OpenVideoFrames(o.Video, error, o.FrameWidth, o.FrameHeight)
                                 : OpenFolderFrames(o.Folder, error);
  }
  if (error.empty()) In.Configuration = LoadEngineConfiguration(o, error);
  if (error.empty() && !o.SavePictures.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.SavePictures, ec);
    if (ec) error = "cannot make the folder " + o.SavePictures + ": " + ec.message();
  }
  if (!error.empty()) {
    Err << "ostravix-peer: " << error << '\n';
    return false;
  }
  // Unpaced, a recorded clip plays faster than real time, and the detectors time on the
  // server's clock: said, since nothing else would show it.
  const double rate = In.Source ? In.Source->Rate() : 0;
  std::error_code ec;
  // The warning needs no --fps, a known rate and a regular file at o.Video; ec absorbs any
  // filesystem error, which counts as no file.
  if (o.Fps == 0 && rate > 0 && std::filesystem::is_regular_file(o.Video, ec)) {
    Err << "ostravix-peer: no --fps: the frames go as fast as the server takes them, faster than the video's own "
        << rate << " a second; the detectors time on the server's clock (--fps " << rate << " plays it at its rate)\n";
  }
  return true;
}

// Unanswered never goes below zero: 10 sent and 12 answered gives 0, 10 sent and 7 answered gives
// 3.
TFrameOutcome OutcomeOf(const TPeerTally& Tally, bool Lockstep) {
  TFrameOutcome o;
  o.Sent = Tally.FramesSent;
  o.Lockstep = Lockstep;
  o.Unanswered = Tally.FramesSent > Tally.FramesAnswered ? Tally.FramesSent - Tally.FramesAnswered : 0;
  o.Failed.insert(Tally.Failed.begin(), Tally.Failed.end());
  o.Analysed = AnalysedOf(o.Sent, Tally.FramesAnswered, o.Failed);
  return o;
}

int RunSessionVerb(TPeerClient& client, const TPeerOptions& o, TSessionInputs& In, std::ostream& Err) {
  std::string error;
  bool refused = false;
  if (!client.CreateSession(o.Session, *In.Configuration, error, &refused)) {
    Err << "ostravix-peer: " << error << '\n';
    // A refused create-session exits 1 and any other failure exits 2; no delete is sent, since no
    // session was made.
    return refused ? kPeerExitRefused : kPeerExitFailed;
  }
  // create-session has no source, so streaming counts as done.
  const bool streamed = In.Source == nullptr || StreamFrames(client, *In.Source, o, Err);
  // Linger and delete run even after a failed stream, so the server's session is ended either way.
  client.Linger(Seconds(o.Linger));
  const bool deleted = client.DeleteSession(o.Session);
  if (!deleted) Err << "ostravix-peer: no answer to delete-session\n";
  // For create-session the exit code depends only on the delete.
  if (In.Source == nullptr) return deleted ? kPeerExitOk : kPeerExitFailed;
  const TFrameOutcome outcome = OutcomeOf(client.Tally(), o.Lockstep);
  Err << DescribeFrameOutcome(outcome);
  // A failed stream or delete exits 2 before the outcome is judged; only after that does a stream
  // with nothing analysed exit 3.
  if (!streamed || !deleted) return kPeerExitFailed;
  return NothingAnalysed(outcome) ? kPeerExitNothingAnalysed : kPeerExitOk;
}

int RunVerb(TPeerClient& client, const TPeerOptions& o, const TPeerSecrets& Secrets, std::ostream& Err) {
  TSessionInputs inputs;
  const bool session = o.Verb == TPeerVerb::CreateSession || o.Verb == TPeerVerb::Stream;
  // Session inputs are read first, so a bad file exits 2 before any connection or login.
  if (session && !PrepareSessionInputs(o, inputs, Err)) return kPeerExitFailed;
  std::string error;
  if (!client.Connect(o.Host, o.Port, error, o.Tls)) {
    Err << "ostravix-peer: " << error << '\n';
    return kPeerExitFailed;
  }
  bool refused = false;
  // A refused login exits 1; no answer or any other trouble exits 2.
  if (!client.Login(o.Admin, Secrets.Password, refused, error)) {
    Err << "ostravix-peer: " << error << '\n';
    return refused ? kPeerExitRefused : kPeerExitFailed;
  }
  switch (o.Verb) {
    case TPeerVerb::Login:
      return kPeerExitOk;
    case TPeerVerb::Health:
      if (client.RequestHealth()) return kPeerExitOk;
      Err << "ostravix-peer: no health answer\n";
      return kPeerExitFailed;
    case TPeerVerb::CreateSession:
    case TPeerVerb::Stream:
      return RunSessionVerb(client, o, inputs, Err);
    case TPeerVerb::ConfigGet:
      return RunConfigGet(client, Err);
    case TPeerVerb::ConfigSet:
      return RunConfigSet(client, o, Secrets, Err);
    case TPeerVerb::ResetPassword:
      return RunResetPassword(client, Err);
    // RunPeer sends load to RunLoad first, so load never arrives here; if it did, it would fall
    // through to the failure exit.
    case TPeerVerb::Load:
      break;  // RunLoad holds clients of its own
  }
  return kPeerExitFailed;
}

}  // namespace

int RunPeer(const TPeerOptions& Options, const TPeerSecrets& Secrets, std::ostream& Out, std::ostream& Err) {
  // Warned for every verb, load included, before anything connects.
  if (Options.Tls.Insecure) {
    Err << "ostravix-peer: --tls-insecure: the server's certificate is not checked; anyone between may "
           "read and change the traffic\n";
  }
  if (Options.Verb == TPeerVerb::Load) return RunLoad(Options, Secrets.Password, Out, Err);
  TPeerClient client(Out, TPeerClock::now(), Seconds(Options.AnswerTimeout));
  client.Tally().Session = Options.Session;
  if (!Options.SavePictures.empty()) {
    // The hook captures client and Options by reference; both outlive it, since the client lives
    // until RunPeer returns.
    client.OnReceived = [&client, &Options](TPeerReceived& r) { SavePicture(client, Options.SavePictures, r); };
  }
  const int code = RunVerb(client, Options, Secrets, Err);
  // Stored so that the summary reports the exit code.
  client.Tally().ExitCode = code;
  client.PrintSummary();
  return code;
}

int PeerMain(const std::vector<std::string>& Args, const char* EnvPassword, std::ostream& Out, std::ostream& Err) {
  const TPeerArguments parsed = ParsePeerArguments(Args);
  // A parse error is reported even when --help was also given.
  if (!parsed.Ok) {
    Err << "ostravix-peer: " << parsed.Error << "\nostravix-peer --help lists the verbs and options\n";
    return kPeerExitFailed;
  }
  if (parsed.Help) {
    Out << PeerUsage();
    return kPeerExitOk;
  }
  TPeerSecrets secrets;
  std::string error;
  // Secrets are read only after --help is handled, so asking for help never reads a password.
  if (!ReadPeerSecrets(parsed.Options, EnvPassword, secrets, error)) {
    Err << "ostravix-peer: " << error << '\n';
    return kPeerExitFailed;
  }
  return RunPeer(parsed.Options, secrets, Out, Err);
}

}  // namespace ostravix::peer

/*
 * Drives one analytics-server conversation through a TPeerConnection: Connect, Login, then session
 * and frame requests, each sending a command and waiting for its named answer. Every read goes
 * through Next, which prints the command as a JSON line when echo is on, counts it in the tally
 * and, for input-data answers of the tally's session, matches the answer to the frame labels still
 * awaiting one. WaitFor, Linger and AwaitChallenge are loops over Next, bounded by the answer
 * timeout, the shared deadline or a quiet spell. CreateSession comes before SendFrame(TFrame),
 * since the answer counting and the frame labels both use the session name it stores.
 */
#include "tools/peer/peer_client.h"

#include "core/base/date_text.h"
#include "core/base/text_compare.h"
#include "core/config/crypt.h"
#include "server/commands/analytics_network_commands.h"
#include "server/network/login_answer.h"
#include "tools/peer/peer_frame_outcome.h"
#include "tools/peer/peer_frames.h"

namespace ostravix::peer {

void SetLoginAnswer(TCommCommandAnalyticsLogin& Login, const String& NOnce, const String& Version, const String& CNOnce,
                    bool Admin, const String& Password) {
  Login.Admin = Admin;
  // Only an administrator login carries the user name "admin"; a plain login sends an empty one.
  Login.Username = Admin ? "admin" : "";
  Login.CNOnce = CNOnce;
  Login.Version = Version;
  Login.Auth = LoginAuth(NOnce, CNOnce, Admin, Password);
}

TPeerClient::TPeerClient(std::ostream& Out, TPeerClock::time_point Start, TPeerClock::duration AnswerTimeout)
    : out_(Out), start_(Start), answerTimeout_(AnswerTimeout) {}

bool TPeerClient::Connect(const std::string& Host, uint16_t Port, std::string& Error, const TPeerTlsOptions& Tls) {
  tls_ = Tls.Enabled;
  // The connect limit is the smaller of the answer timeout and the time left before the deadline,
  // in milliseconds; a 5 s timeout with 200 ms left gives 200.
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::min(answerTimeout_, deadline_ - TPeerClock::now()))
                         .count();
  // A deadline already passed gives a limit of zero or less, raised to 1 ms so the attempt is
  // still bounded.
  return connection_.Connect(Host, Port, std::max<int64_t>(limit, 1), Error, Tls);
}

double TPeerClient::Seconds(TPeerClock::time_point At) const {
  return std::chrono::duration<double>(At - start_).count();
}

TAnswerSource TPeerClient::TakeAnswerSource() {
  // Answers come in the order the frames were sent, but a frame replaced before its turn
  // is never answered: with several awaiting, the answer may be for any of them. The
  // oldest is forgotten, so the range stays one that holds the answered frame.
  TAnswerSource source{awaiting_.front(), awaiting_.back()};
  awaiting_.pop_front();
  return source;
}

std::optional<TPeerReceived> TPeerClient::Next(TPeerClock::time_point Deadline) {
  std::optional<TPeerReceived> r = connection_.Receive(Deadline);
  if (!r) return r;
  // The line and OnReceived read the frame's nested blocks.
  const TPeerFrameBudget budget;
  std::optional<TAnswerSource> source;
  // Only input-data answers naming the tally's session count as frame answers; those of other
  // sessions are printed and counted under Received alone.
  if (SameText(r->Command, CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>()) &&
      SameText(r->Params.ReadStringParam("Name", true), tally_.Session)) {
    const String code = r->Params.ReadStringParam("ResponseCode", true);
    const String error = r->Params.ReadStringParam("SessionErrorCode", true);
    ++tally_.FramesAnswered;
    ++tally_.Responses[code];
    // The oldest label is taken for every answer, analysed or not, so the queue shrinks once per
    // answered frame.
    if (!awaiting_.empty()) source = TakeAnswerSource();
    // An analysed answer's line names no frame; any other answer keeps its range and is counted
    // under its failure key.
    if (IsAnalysedAnswer(code, error)) {
      source.reset();
    } else {
      ++tally_.Failed[FailureKey(code, error)];
    }
  }
  if (echo_) {
    out_ << FormatCommandLine(Seconds(r->At), r->Command, r->Params, source ? &*source : nullptr) << '\n';
    out_.flush();
  }
  ++tally_.Received[r->Command];
  if (OnReceived) OnReceived(*r);
  return r;
}

std::optional<TPeerReceived> TPeerClient::WaitFor(std::string_view Command,
                                                  const std::function<bool(TPeerReceived&)>& Match) {
  const auto now = TPeerClock::now();
  // The wait ends at the sooner of the answer timeout from now and the shared deadline.
  const auto deadline = deadline_ - now > answerTimeout_ ? now + answerTimeout_ : deadline_;
  while (auto r = Next(deadline)) {
    // Commands that do not match were already printed and counted by Next and are skipped; nullopt
    // from Next, at the deadline or on an ended connection, ends the loop.
    if (SameText(r->Command, Command) && (!Match || Match(*r))) return r;
  }
  return std::nullopt;
}

void TPeerClient::Linger(TPeerClock::duration Quiet) {
  // A server that never falls quiet still ends the wait, after ten quiet spells.
  const auto last = TPeerClock::now() + 10 * Quiet;
  auto deadline = TPeerClock::now() + Quiet;
  while (auto r = Next(deadline)) {
    // The keep-alive never ends; only results keep the wait going.
    if (!SameText(r->Command, CommandNameOf<TCommCommandAnalyticsPing>())) {
      // Example: with Quiet of 1 s and results every 0.5 s, each result moves the deadline 1 s
      // ahead until the cap 10 s after the start.
      deadline = std::min(TPeerClock::now() + Quiet, last);
    }
  }
}

std::optional<TPeerReceived> TPeerClient::AwaitChallenge() {
  const std::string_view challenge = CommandNameOf<TCommCommandAnalyticsLoginRequired>();
  const auto deadline = std::min(deadline_, TPeerClock::now() + answerTimeout_);
  const auto probe = std::min(deadline, TPeerClock::now() + kPlainProbeAfter);
  // A TLS connection starts as already probed, so it waits straight to the deadline and never
  // sends the pong.
  bool probed = tls_;
  for (auto until = probed ? deadline : probe;;) {
    while (auto r = Next(until)) {
      if (SameText(r->Command, challenge)) return r;
    }
    // With no challenge yet, a probed connection, one that has ended, or an answer timeout shorter
    // than the probe delay gives up here.
    if (probed || connection_.Ended() || until == deadline) return std::nullopt;
    // A TLS port says nothing until it hears a handshake. A pong is the one frame a plain
    // port takes before login, and ignores; a TLS port takes it for a broken handshake and
    // closes at once, which tells the two apart well before the answer timeout.
    probed = true;
    // The send's result is not checked; the second pass waits for the challenge until the full
    // deadline.
    connection_.Send<TCommCommandAnalyticsPong>();
    until = deadline;
  }
}

bool TPeerClient::Login(bool Admin, const String& Password, bool& Refused, std::string& Error) {
  Refused = false;
  auto challenge = AwaitChallenge();
  if (!challenge) {
    Error = "no login challenge from the server";
    // The hints are added only on a plain connection, chosen by what the port first said: TLS
    // bytes, or nothing at all.
    if (!tls_ && connection_.FirstSpeech() == TPortSpeech::Tls) {
      Error = "the server answered with TLS, not the analytics protocol: this is a TLS port; connect with --tls (" +
              std::string(kWhichPortIsWhich) + ")";
    } else if (!tls_ && connection_.FirstSpeech() == TPortSpeech::Nothing) {
      Error += connection_.Ended() ? "; it closed the connection without a word, as a TLS port does on hearing no TLS"
                                   : "; a TLS port says nothing until it hears TLS";
      Error += ": if this is its TLS port, connect with --tls (" + std::string(kWhichPortIsWhich) + ")";
    }
    return false;
  }
  TCommCommandAnalyticsLogin login;
  // The answer uses the challenge's NOnce and Version with a fresh random CNOnce for each login.
  SetLoginAnswer(login, challenge->Params.ReadStringParam("NOnce", true),
                 challenge->Params.ReadStringParam("Version", true), GenerateRandomToken(), Admin, Password);
  if (!connection_.Send(login)) {
    Error = "the connection closed";
    return false;
  }
  // A refusal comes only after the server's delay of a few seconds.
  auto answer = WaitFor(CommandNameOf<TCommCommandAnalyticsLoginResponse>());
  if (!answer) {
    Error = "no login answer (a version the server refused closes the connection)";
    return false;
  }
  // Anything in OK other than exactly "True" counts as a refusal, which alone sets Refused.
  if (answer->Params.ReadStringParam("OK", true) != "True") {
    Refused = true;
    Error = "login refused";
    return false;
  }
  return true;
}

bool TPeerClient::CreateSession(const String& Name, const TAnalyticsEngineConfigurationData& Configuration,
                                std::string& Error, bool* Refused) {
  if (Refused != nullptr) *Refused = false;
  // Stored before sending, so that Next attributes input-data answers and SendFrame(TFrame) sends
  // to this session.
  tally_.Session = Name;
  TCommCommandAnalyticsCreateSession request(Name, Configuration);
  if (!connection_.Send(request)) {
    Error = "the connection closed";
    return false;
  }
  // Only the answer naming this session, ignoring case, ends the wait.
  auto answer = WaitFor(CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>(), [&](TPeerReceived& r) {
    return SameText(r.Params.ReadStringParam("Name", true), Name);
  });
  if (!answer) {
    Error = "no answer to create-session";
    return false;
  }
  const String code = answer->Params.ReadStringParam("ResponseCode", true);
  // Any code other than crcOK is a refusal, reported with the code and the session error code.
  if (code != "crcOK") {
    Error = "session refused: " + code + " " + answer->Params.ReadStringParam("SessionErrorCode", true);
    if (Refused != nullptr) *Refused = true;
    return false;
  }
  return true;
}

bool TPeerClient::SendFrame(const String& Session, const TBytes& Data, int32_t FrameType) {
  TCommCommandAnalyticsSessionInputData frame;
  frame.Name = Session;
  frame.Timestamp = Now();
  frame.FrameType = FrameType;
  frame.FrameData = TPayloadBytes::View(Data);
  if (!connection_.Send(frame)) return false;
  // Frames are counted only once their send has succeeded.
  ++tally_.FramesSent;
  return true;
}

bool TPeerClient::SendFrame(const TFrame& Frame) {
  if (!SendFrame(tally_.Session, Frame.Data, Frame.Type)) return false;
  // The label is queued only after a successful send, which keeps awaiting_ in step with the
  // answers Next takes from it.
  awaiting_.push_back(Frame.Label);
  return true;
}

bool TPeerClient::WaitFrameAnswer(const String& Session) {
  const bool answered =
      WaitFor(CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>(), [&](TPeerReceived& r) {
        // Answers for other sessions pass through Next, printed and counted, without ending the
        // wait.
        return SameText(r.Params.ReadStringParam("Name", true), Session);
      }).has_value();
  return answered;
}

bool TPeerClient::DeleteSession(const String& Name) {
  TCommCommandAnalyticsDeleteSession request;
  request.Name = Name;
  if (!connection_.Send(request)) return false;
  return WaitFor(CommandNameOf<TCommCommandAnalyticsDeleteSessionResponse>(), [&](TPeerReceived& r) {
           return SameText(r.Params.ReadStringParam("Name", true), Name);
         }).has_value();
}

bool TPeerClient::RequestHealth() {
  return connection_.Send<TCommCommandAnalyticsGetServerHealth>() &&
         WaitFor(CommandNameOf<TCommCommandOstravixHealth>()).has_value();
}

void TPeerClient::PrintSummary() {
  tally_.PongsSent = connection_.PongsSent();
  // Every frame gets one answer at most; those never answered were replaced or lost.
  tally_.FramesUnanswered = tally_.FramesSent > tally_.FramesAnswered ? tally_.FramesSent - tally_.FramesAnswered : 0;
  out_ << FormatSummaryLine(Seconds(TPeerClock::now()), tally_) << '\n';
  out_.flush();
}

}  // namespace ostravix::peer

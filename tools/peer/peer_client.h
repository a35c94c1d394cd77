// A logged-in conversation with the analytics server over one TPeerConnection: login,
// sessions and frames, with every received command printed as a JSON line and counted.
// The verbs are short sequences of these steps; a load run holds many clients, each with
// its own connection, with the printing switched off.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "server/commands/analytics_network_commands.h"
#include "server/engines/analytics_engine_configuration.h"
#include "tools/peer/peer_connection.h"
#include "tools/peer/peer_frames.h"
#include "tools/peer/peer_output.h"

namespace ostravix::peer {

// Login becomes the answer to the challenge NOnce of a server of Version, with the
// client's own CNOnce.
void SetLoginAnswer(TCommCommandAnalyticsLogin& Login, const String& NOnce, const String& Version, const String& CNOnce,
                    bool Admin, const String& Password);

class TPeerClient {
public:
  // Out receives the JSON lines; Start is the run's time zero ("t"). Answers the server
  // owes are awaited for at most AnswerTimeout.
  TPeerClient(std::ostream& Out, TPeerClock::time_point Start, TPeerClock::duration AnswerTimeout);

  // Over TLS when Tls.Enabled (see TPeerConnection::Connect).
  bool Connect(const std::string& Host, uint16_t Port, std::string& Error, const TPeerTlsOptions& Tls = {});

  // Waits for the challenge and answers it. True when a level was granted; false with
  // Error otherwise (Refused tells a refusal from a lost connection). A plain connection
  // that hears no challenge within kPlainProbeAfter sends a pong to learn whether the port
  // is a TLS port, and is told so.
  bool Login(bool Admin, const String& Password, bool& Refused, std::string& Error);
  static constexpr auto kPlainProbeAfter = std::chrono::milliseconds(500);

  // The next received command until Deadline, printed and counted; nullopt at the deadline
  // or when the connection has ended with nothing left.
  std::optional<TPeerReceived> Next(TPeerClock::time_point Deadline);
  // Reads until a command named Command (and matching Match, when given) arrives, within
  // the answer timeout.
  std::optional<TPeerReceived> WaitFor(std::string_view Command,
                                       const std::function<bool(TPeerReceived&)>& Match = nullptr);
  // Reads until nothing but pings has arrived for Quiet, or the connection has ended.
  void Linger(TPeerClock::duration Quiet);

  // Requests and awaits the answer; true for crcOK. Refused, when given, tells an answer
  // that refused from none at all.
  bool CreateSession(const String& Name, const TAnalyticsEngineConfigurationData& Configuration, std::string& Error,
                     bool* Refused = nullptr);
  bool SendFrame(const String& Session, const TBytes& Data, int32_t FrameType = kJpegFrameType);
  // As above, keeping the frame's label until its answer, so that an answer reporting an
  // error names its frame. Frames of one session only: the tally's.
  bool SendFrame(const TFrame& Frame);
  // Awaits the input-data response for Session; false when none came in time.
  bool WaitFrameAnswer(const String& Session);
  bool DeleteSession(const String& Name);
  bool RequestHealth();

  // No wait, the connect included, goes on past Deadline, whatever the answer timeout:
  // several steps then share one bound.
  void SetDeadline(TPeerClock::time_point Deadline) { deadline_ = Deadline; }

  // Off: received commands are counted but not printed (a load run has thousands a second).
  void SetEcho(bool On) { echo_ = On; }

  // Called for every received command after it was printed (pictures are saved from here).
  std::function<void(TPeerReceived&)> OnReceived;

  TPeerConnection& Connection() { return connection_; }
  TPeerTally& Tally() { return tally_; }
  double Seconds(TPeerClock::time_point At) const;
  // The summary line, with the pongs sent so far and the frames sent and never answered.
  void PrintSummary();

private:
  // The login challenge, within the answer timeout.
  std::optional<TPeerReceived> AwaitChallenge();
  // The frames an answer of the tally's session may be for; forgets the oldest of them.
  TAnswerSource TakeAnswerSource();

  std::ostream& out_;
  TPeerClock::time_point start_;
  TPeerClock::duration answerTimeout_;
  TPeerClock::time_point deadline_ = TPeerClock::time_point::max();
  TPeerConnection connection_;
  TPeerTally tally_;
  bool echo_ = true;
  bool tls_ = false;  // connected with TLS
  // Labels of the frames sent by SendFrame(TFrame) and not yet answered, oldest first.
  std::deque<TFrameLabel> awaiting_;
};

}  // namespace ostravix::peer

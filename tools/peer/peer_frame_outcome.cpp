#include "tools/peer/peer_frame_outcome.h"

#include <algorithm>
#include <string_view>

#include "server/commands/analytics_types.h"

namespace ostravix::peer {
namespace {

// What an error answer means to the one who sent the frame (docs/protocol.md, Video frames).
std::string_view MeaningOf(std::string_view Key) {
  static const std::pair<std::string_view, std::string_view> meanings[] = {
      {"sidErrorSessionError/seErrorDecoding",
       "the server could not decode them (not pictures of their frame type, or of a codec it does not decode)"},
      {"sidErrorSessionError/seLibraryError", "the engine's library failed on the pictures"},
      {"sidErrorSessionError/seNotInitialized", "the session's engine was not initialized"},
      {"sidErrorSessionNotFound/seOK", "the server knew no session of that name on the connection"},
  };
  for (const auto& [key, meaning] : meanings) {
    if (key == Key) return meaning;
  }
  return "see docs/protocol.md, Video frames";
}

std::string Frames(uint64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

}  // namespace

std::string FailureKey(const std::string& ResponseCode, const std::string& SessionErrorCode) {
  // Only codes that exist are kept apart: a server that answers texts of its own could
  // otherwise grow the tally, and the lines that report it, without end.
  TAnalyticsSessionInputDataResponseCode response{};
  TAnalyticsSessionError error{};
  return (EnumFromName(ResponseCode, response) ? ResponseCode : std::string("unknown")) + "/" +
         (EnumFromName(SessionErrorCode, error) ? SessionErrorCode : std::string("unknown"));
}

bool IsAnalysedAnswer(const std::string& ResponseCode, const std::string& SessionErrorCode) {
  return ResponseCode == EnumName(sidOK) && SessionErrorCode == EnumName(seOK);
}

uint64_t AnalysedOf(uint64_t Sent, uint64_t Answered, const std::map<std::string, uint64_t>& Failed) {
  uint64_t failed = 0;
  for (const auto& [key, count] : Failed) failed += count;
  return std::min(Sent, Answered - std::min(failed, Answered));
}

bool NothingAnalysed(const TFrameOutcome& Outcome) { return Outcome.Analysed == 0; }

std::string DescribeFrameOutcome(const TFrameOutcome& o) {
  std::string text;
  for (const auto& [key, count] : o.Failed) {
    text += "ostravix-peer: " + std::to_string(count) + " of " + Frames(o.Sent) + " failed with " + key + ": " +
            std::string(MeaningOf(key)) + "\n";
  }
  // Without lockstep a frame replaced before its turn is never answered by design: told
  // only when nothing else was.
  if (o.Unanswered > 0 && (o.Lockstep || NothingAnalysed(o))) {
    text += "ostravix-peer: " + std::to_string(o.Unanswered) + " of " + Frames(o.Sent) + " never answered: " +
            (o.Lockstep ? "no answer within --answer-timeout, or the connection ended"
                        : "replaced by newer frames before their turn, or no answer came (--lockstep has every "
                          "frame answered)") +
            "\n";
  }
  if (o.Sent == 0) {
    text += "ostravix-peer: no frame was sent\n";
  } else if (NothingAnalysed(o)) {
    text += "ostravix-peer: no frame was analysed\n";
  }
  return text;
}

}  // namespace ostravix::peer

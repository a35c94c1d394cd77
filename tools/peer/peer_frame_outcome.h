// What became of the frames a stream or load run sent, told on stderr and in the exit
// code, so that a script can tell a run that analysed nothing (every answer an error, or
// none came) from one that worked: the JSON lines say the same, but only to a reader of
// every line.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ostravix::peer {

struct TFrameOutcome {
  uint64_t Sent = 0;
  uint64_t Analysed = 0;    // answered sidOK
  uint64_t Unanswered = 0;  // never answered: replaced by a newer frame, late or lost
  bool Lockstep = false;    // every frame sent was owed an answer
  std::map<std::string, uint64_t> Failed;  // error answers by FailureKey
};

// "sidErrorSessionError/seErrorDecoding": an error answer's two codes.
std::string FailureKey(const std::string& ResponseCode, const std::string& SessionErrorCode);

// Lines for stderr, each "ostravix-peer: ..." and ending in a line end: how many frames
// failed with each answer and what the answer means, the frames never answered where that
// matters, and that none was analysed. Empty when every frame sent was analysed or
// replaced by a newer one.
std::string DescribeFrameOutcome(const TFrameOutcome& Outcome);

// Whether frames were sent and none was analysed.
bool NothingAnalysed(const TFrameOutcome& Outcome);

}  // namespace ostravix::peer

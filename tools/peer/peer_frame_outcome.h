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
  uint64_t Analysed = 0;    // answered as IsAnalysedAnswer says
  uint64_t Unanswered = 0;  // never answered: replaced by a newer frame, late or lost
  bool Lockstep = false;    // every frame sent was owed an answer
  std::map<std::string, uint64_t> Failed;  // error answers by FailureKey
};

// The one test of a frame's answer wherever the peer counts frames analysed: sidOK with
// seOK. Any other pair, sidOK with an error among them, is a failure.
bool IsAnalysedAnswer(const std::string& ResponseCode, const std::string& SessionErrorCode);

// The frames analysed of Sent, from the answers counted: every answer not among Failed,
// never more than were sent (a server may answer frames it was never sent).
uint64_t AnalysedOf(uint64_t Sent, uint64_t Answered, const std::map<std::string, uint64_t>& Failed);

// "sidErrorSessionError/seErrorDecoding": an error answer's two codes; a code that is no
// code of the protocol's is "unknown", so that a server's own texts add no entries.
std::string FailureKey(const std::string& ResponseCode, const std::string& SessionErrorCode);

// Lines for stderr, each "ostravix-peer: ..." and ending in a line end: how many frames
// failed with each answer and what the answer means, the frames never answered where that
// matters, and that none was sent or none analysed. Empty when every frame sent was
// analysed or replaced by a newer one.
std::string DescribeFrameOutcome(const TFrameOutcome& Outcome);

// Whether a run meant to send frames failed at it: none was analysed, none sent among
// them (a source that gave no frame).
bool NothingAnalysed(const TFrameOutcome& Outcome);

}  // namespace ostravix::peer

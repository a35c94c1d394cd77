// The keys the peer tallies failed frames by: the protocol's codes as they are, anything
// else one key, so that a server answering texts of its own cannot grow the tally (and the
// stderr lines made from it) without end.
#include <gtest/gtest.h>

#include <string>

#include "tools/peer/peer_frame_outcome.h"

namespace ostravix::peer {
namespace {

TEST(PeerFrameOutcome, FailuresAreKeyedByTheProtocolsCodesAndAnythingElseIsUnknown) {
  const struct {
    const char* response;
    const char* error;
    const char* key;
  } cases[] = {
      {"sidErrorSessionError", "seErrorDecoding", "sidErrorSessionError/seErrorDecoding"},
      {"sidErrorSessionNotFound", "seOK", "sidErrorSessionNotFound/seOK"},
      {"sidOK", "seLibraryError", "sidOK/seLibraryError"},
      {"sidMadeUp17", "seErrorDecoding", "unknown/seErrorDecoding"},
      {"sidErrorSessionError", "se-4711", "sidErrorSessionError/unknown"},
      {"", "", "unknown/unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureKey(c.response, c.error), c.key) << c.response << " " << c.error;

  TFrameOutcome outcome;
  for (int i = 0; i < 1000; ++i) ++outcome.Failed[FailureKey("sidMadeUp" + std::to_string(i), "seOK")];
  EXPECT_EQ(outcome.Failed.size(), 1u);
}

}  // namespace
}  // namespace ostravix::peer

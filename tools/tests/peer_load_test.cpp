#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/peer/peer_load.h"

namespace ostravix::peer {
namespace {

// A loop written one letter a frame: J a JPEG, K an H.264 key frame, D any other H.264 unit.
std::vector<TFrame> LoopOf(const std::string& Letters) {
  std::vector<TFrame> frames;
  for (char c : Letters) {
    frames.push_back({{}, c == 'J' ? kJpegFrameType : c == 'K' ? kH264KeyFrameType : kH264FrameType, {}});
  }
  return frames;
}

TEST(LoadStart, AnH264SessionStartsAtTheLastKeyFrameAtOrBeforeItsTurn) {
  struct TCase {
    std::string Loop;
    size_t Wanted;
    size_t Start;
  };
  const std::vector<TCase> cases = {
      {"JJJJ", 0, 0},    {"JJJJ", 3, 3},     {"JJJJ", 6, 2},  // every JPEG starts a stream; taken modulo
      {"KDDKDD", 0, 0},  {"KDDKDD", 2, 0},   {"KDDKDD", 3, 3}, {"KDDKDD", 5, 3},
      {"KDDKDD", 7, 0},  {"KDDKDD", 9, 3},                      // sessions past the loop's length
      {"K", 4, 0},       {"KKKK", 2, 2},
      {"DDKDK", 0, 2},   {"DDKDK", 1, 2},    {"DDKDK", 3, 2}, {"DDKDK", 4, 4},  // frame 0 no key frame
      {"DDD", 1, 1},                                            // no key frame at all
      {"", 3, 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SessionStartFrame(LoopOf(c.Loop), c.Wanted), c.Start) << c.Loop << " wanting " << c.Wanted;
  }
}

TEST(LoadStart, AnH264SessionStartingAtAnEarlierKeyFrameKeepsItsTurnsTiming) {
  struct TCase {
    std::string Loop;
    size_t Index;
    size_t Frame, Holdback;
  };
  const std::vector<TCase> cases = {
      {"JJJJ", 2, 2, 0},    {"JJJJ", 5, 1, 0},                        // JPEG sessions start on their turn
      {"KDDKDD", 0, 0, 0},  {"KDDKDD", 2, 0, 2}, {"KDDKDD", 5, 3, 2},  // key frames a turn apart
      {"KDDKDD", 8, 0, 2},                                            // past the loop's length
      {"DDKDK", 1, 2, 0},   {"DDKDK", 3, 2, 1},                       // before the first key frame: none
      {"DDD", 2, 2, 0},     {"", 4, 0, 0},
  };
  for (const TCase& c : cases) {
    const TSessionStart start = SessionStart(LoopOf(c.Loop), c.Index);
    EXPECT_EQ(start.Frame, c.Frame) << c.Loop << " session " << c.Index;
    EXPECT_EQ(start.Holdback, c.Holdback) << c.Loop << " session " << c.Index;
  }
}

}  // namespace
}  // namespace ostravix::peer

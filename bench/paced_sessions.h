// Frames put into many sessions at the load tool's pace: each session at the start frame
// and hold-back the load tool gives it (peer::SessionStart), in its own place in the frame
// interval, every 1 / Fps seconds, until Seconds after the start. The end-to-end
// benchmark's in-process road and its bare reference both feed their sessions so, in step
// with the load tool feeding the daemon.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "tools/peer/peer_frames.h"

namespace ostravix::bench {

struct TPace {
  int Sessions = 1;
  double Fps = 10;
  double Seconds = 20;       // warm-up included
  double WarmupSeconds = 5;  // the measured window opens this long after the start
};

// Calls Put(session, frame) as each frame falls due, on the calling thread, and Opened()
// once, just before the first frame due inside the measured window. Answers the number
// of frames put.
size_t FeedPaced(const std::vector<peer::TFrame>& Frames, const TPace& Pace,
                 const std::function<void(size_t Session, const peer::TFrame& Frame)>& Put,
                 const std::function<void()>& Opened);

}  // namespace ostravix::bench

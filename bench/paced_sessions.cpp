/*
 * Keeps each session's next frame index and due time, and always serves the earliest one, sleeping
 * until it falls due.
 */
#include "bench/paced_sessions.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tools/peer/peer_load.h"

namespace ostravix::bench {

size_t FeedPaced(const std::vector<peer::TFrame>& Frames, const TPace& Pace,
                 const std::function<void(size_t Session, const peer::TFrame& Frame)>& Put,
                 const std::function<void()>& Opened) {
  struct TDue {
    size_t Next = 0;
    double At = 0;  // seconds after the start
  };
  const int count = std::max(Pace.Sessions, 1);
  std::vector<TDue> due;
  for (int k = 0; k < count; ++k) {
    const peer::TSessionStart start = peer::SessionStart(Frames, size_t(k));
    // For example, 4 sessions at 10 fps, where session 2 has hold-back 0, first fall due at (0 +
    // 2/4) / 10 = 0.05 s, which spreads the sessions over the frame interval.
    due.push_back({start.Frame, (double(start.Holdback) + double(k) / double(count)) / Pace.Fps});
  }
  using Clock = std::chrono::steady_clock;
  const auto begin = Clock::now();
  size_t put = 0;
  bool measuring = false;
  while (!Frames.empty()) {
    const auto next =
        std::min_element(due.begin(), due.end(), [](const TDue& a, const TDue& b) { return a.At < b.At; });
    // The loop ends once even the earliest due time reaches Seconds. An empty Frames never enters
    // the loop, so it answers 0 and never calls Opened.
    if (next->At >= Pace.Seconds) break;
    if (!measuring && next->At >= Pace.WarmupSeconds) {
      measuring = true;
      Opened();
    }
    std::this_thread::sleep_until(begin +
                                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(next->At)));
    // The modulo wraps each session back to the clip's start.
    Put(size_t(next - due.begin()), Frames[next->Next++ % Frames.size()]);
    ++put;
    next->At += 1 / Pace.Fps;
  }
  return put;
}

}  // namespace ostravix::bench

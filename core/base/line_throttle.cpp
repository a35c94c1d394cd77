/*
 * Keeps one lock-guarded map entry per line kind, holding when its last line went out and how many
 * lines were held back since. Line decides per kind whether the window is over, and Flush and the
 * destructor write out leftover counts. A thread-local pointer, set by the scope objects, routes
 * ReportLine.
 */
#include "core/base/line_throttle.h"

#include <cstdio>
#include <utility>

#include "platform/tick_clock.h"

namespace ostravix {

namespace {

thread_local TLineThrottle* tScopeThrottle = nullptr;

void WriteToStderr(std::string_view Line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(Line.size()), Line.data());
}

constexpr std::string_view kOtherKinds = "other lines";

}  // namespace

TLineThrottle::TLineThrottle(TClock Clock, TSink Sink, uint64_t WindowMs)
    : clock_(Clock ? std::move(Clock) : TClock([] { return GetTickCount64(); })),
      sink_(Sink ? std::move(Sink) : TSink(WriteToStderr)),
      window_(WindowMs) {}

TLineThrottle::~TLineThrottle() {
  std::lock_guard guard(lock_);
  for (const auto& [kind, state] : kinds_) WriteHeld(kind, state.Held);
}

bool TLineThrottle::Line(std::string_view Kind, std::string_view Text) {
  const uint64_t now = clock_();
  std::lock_guard guard(lock_);
  // Once 64 kinds are open, an unseen kind is merged into the shared "other lines" entry, so the
  // map holds at most 65 entries.
  if (kinds_.size() >= kMaxKinds && !kinds_.contains(Kind)) Kind = kOtherKinds;
  auto it = kinds_.find(Kind);
  if (it == kinds_.end()) {
    it = kinds_.try_emplace(std::string(Kind)).first;
  } else if (now - it->second.Start < window_) {
    ++it->second.Held;
    return false;
  }
  TKind& state = it->second;
  if (state.Held == 0) {
    sink_(Text);
  } else {
    std::string line(Text);
    line += " (" + std::to_string(state.Held) + " more of this kind held back since the last)";
    sink_(line);
  }
  state = {now, 0};
  return true;
}

void TLineThrottle::Flush() {
  const uint64_t now = clock_();
  std::lock_guard guard(lock_);
  for (auto it = kinds_.begin(); it != kinds_.end();) {
    // Entries whose window is still open are kept. The rest are written and erased, so a kind seen
    // again later starts as new and writes at once.
    if (now - it->second.Start < window_) {
      ++it;
      continue;
    }
    WriteHeld(it->first, it->second.Held);
    it = kinds_.erase(it);
  }
}

int64_t TLineThrottle::Held(std::string_view Kind) const {
  std::lock_guard guard(lock_);
  const auto it = kinds_.find(Kind);
  return it == kinds_.end() ? 0 : it->second.Held;
}

void TLineThrottle::WriteHeld(const std::string& Kind, int64_t Held) {
  if (Held > 0) sink_(Kind + ": " + std::to_string(Held) + " more held back since the last such line");
}

TLineThrottleScope::TLineThrottleScope(TLineThrottle* Throttle) : previous_(std::exchange(tScopeThrottle, Throttle)) {}

TLineThrottleScope::~TLineThrottleScope() { tScopeThrottle = previous_; }

void ReportLine(std::string_view Kind, std::string_view Text) {
  if (tScopeThrottle) {
    tScopeThrottle->Line(Kind, Text);
  } else {
    WriteToStderr(Text);
  }
}

}  // namespace ostravix

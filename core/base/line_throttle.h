// TLineThrottle: keeps one source of stderr lines (one client connection) from flooding the
// log. Each kind of line goes out at most once per window (a minute); the lines of that
// kind held back meanwhile are counted, and the count goes out with the next line of the
// kind once the window is over, or on a line of its own when Flush finds the window over
// (and when the throttle goes).
//
// ReportLine prints through the throttle that a TLineThrottleScope opened on the calling
// thread, or straight to stderr when none is open: code deep inside a command's load or an
// engine's set-up reports without knowing whose request it serves.
//
// Threads: a throttle may be used from any thread (it has a lock of its own); a scope
// belongs to the thread that opened it and must close on it, innermost first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ostravix {

class TLineThrottle {
public:
  static constexpr uint64_t kWindowMs = 60000;
  // Kinds are fixed texts in the code; past this many the rest share one entry.
  static constexpr size_t kMaxKinds = 64;

  // Milliseconds of a monotonic clock; the process's tick clock (GetTickCount64) when empty.
  using TClock = std::function<uint64_t()>;
  // Writes one line, given without its newline; stderr when empty.
  using TSink = std::function<void(std::string_view Line)>;

  explicit TLineThrottle(TClock Clock = {}, TSink Sink = {}, uint64_t WindowMs = kWindowMs);
  // Writes the counts still held back, whatever their windows.
  ~TLineThrottle();
  TLineThrottle(const TLineThrottle&) = delete;
  TLineThrottle& operator=(const TLineThrottle&) = delete;

  // Kind: a fixed name for the kind of line ("zones without a reference size"), never a
  // peer's text. Writes Text, with the count held back since the last line of the kind,
  // unless a line of the kind went out less than a window ago. Answers whether it wrote.
  bool Line(std::string_view Kind, std::string_view Text);
  // Writes "<Kind>: N more held back" for each kind whose window is over with lines held
  // back, and closes that window.
  void Flush();
  // Lines of the kind held back since its last line went out.
  int64_t Held(std::string_view Kind) const;

private:
  struct TKind {
    uint64_t Start = 0;  // when its last line went out
    int64_t Held = 0;
  };
  // With lock_ held.
  void WriteHeld(const std::string& Kind, int64_t Held);

  TClock clock_;
  TSink sink_;
  const uint64_t window_;
  mutable std::mutex lock_;
  std::map<std::string, TKind, std::less<>> kinds_;  // those with an open window
};

// While it lives, ReportLine on this thread goes through Throttle (nullptr: straight out).
class TLineThrottleScope {
public:
  explicit TLineThrottleScope(TLineThrottle* Throttle);
  ~TLineThrottleScope();
  TLineThrottleScope(const TLineThrottleScope&) = delete;
  TLineThrottleScope& operator=(const TLineThrottleScope&) = delete;

private:
  TLineThrottle* previous_;
};

// One line for stderr, through the calling thread's scope when one is open.
void ReportLine(std::string_view Kind, std::string_view Text);

}  // namespace ostravix

// TAnnouncementRateLimit: how many datagrams each sender may have the announcement
// listener read: kBurst at once, then kPerSecond a second (a bucket per sender address). A
// server announces once every 5 s, and sends a removal per service when one goes, so only
// a flood meets the limit. Datagrams beyond it are dropped and counted, and the count goes
// out as one line at most once a minute (the first at once).
//
// A sender is known by the source address of its datagrams, which anyone on the local
// network can forge, so the limiter remembers at most kMaxSenders of them. When that many
// are remembered, those idle long enough to have their whole burst back are forgotten;
// while none is, the newcomers share one bucket.
//
// Threads: the listener's thread only; no lock is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/base/types.h"

namespace ostravix {

class TAnnouncementRateLimit {
public:
  static constexpr int64_t kBurst = 16;
  static constexpr int64_t kPerSecond = 4;
  static constexpr size_t kMaxSenders = 1024;
  static constexpr uint64_t kReportMs = 60000;

  // Writes one line, given without its newline; stderr when empty.
  using TSink = std::function<void(std::string_view Line)>;

  explicit TAnnouncementRateLimit(TSink Sink = {});
  // Writes the count still held.
  ~TAnnouncementRateLimit();
  TAnnouncementRateLimit(const TAnnouncementRateLimit&) = delete;
  TAnnouncementRateLimit& operator=(const TAnnouncementRateLimit&) = delete;

  // Whether a datagram from Address may be read at NowMs (GetTickCount64); one that may
  // not is counted as dropped.
  bool Admit(const String& Address, uint64_t NowMs);
  // Writes the line of the datagrams dropped since the last line, once kReportMs have
  // passed since it.
  void Report(uint64_t NowMs);

  void SetSink(TSink Sink);
  // Datagrams dropped since the last line.
  uint64_t Dropped() const { return dropped_; }
  size_t Senders() const { return senders_.size(); }

private:
  // Thousandths of a datagram, so that a bucket fills by kPerSecond each millisecond.
  struct TBucket {
    int64_t Tokens = kBurst * 1000;
    uint64_t Last = 0;
    bool Dropped = false;  // since the last line
  };

  TBucket* BucketOf(const String& Address, uint64_t NowMs);
  static void Refill(TBucket& Bucket, uint64_t NowMs);
  void WriteLine();

  TSink sink_;
  std::unordered_map<String, TBucket> senders_;
  TBucket newcomers_;
  uint64_t nextSweep_ = 0;
  uint64_t dropped_ = 0;
  uint64_t droppedSenders_ = 0;
  bool reported_ = false;
  uint64_t lastReport_ = 0;
};

}  // namespace ostravix

/*
 * Per-sender token buckets, kept in thousandths of a datagram: Admit refills the sender's bucket
 * and either spends 1000 or counts a drop. Report turns the drop counters into one sink line,
 * which also clears every Dropped flag, so each sender counts once per line.
 */
#include "core/protocol/announcement_rate_limit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

namespace ostravix {

namespace {

constexpr int64_t kFull = TAnnouncementRateLimit::kBurst * 1000;

void WriteToStderr(std::string_view Line) {
  // The precision bounds the print, as a string_view need not end in a NUL.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(Line.size()), Line.data());
}

std::string Counted(uint64_t Count, const char* One, const char* Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

}  // namespace

TAnnouncementRateLimit::TAnnouncementRateLimit(TSink Sink) { SetSink(std::move(Sink)); }

TAnnouncementRateLimit::~TAnnouncementRateLimit() {
  if (dropped_ > 0) WriteLine();
}

void TAnnouncementRateLimit::SetSink(TSink Sink) { sink_ = Sink ? std::move(Sink) : TSink(WriteToStderr); }

bool TAnnouncementRateLimit::Admit(const String& Address, uint64_t NowMs) {
  TBucket& bucket = *BucketOf(Address, NowMs);
  Refill(bucket, NowMs);
  if (bucket.Tokens >= 1000) {
    bucket.Tokens -= 1000;
    return true;
  }
  ++dropped_;
  // Dropped marks a sender already counted since the last line.
  if (!bucket.Dropped) ++droppedSenders_;
  bucket.Dropped = true;
  Report(NowMs);
  return false;
}

void TAnnouncementRateLimit::Report(uint64_t NowMs) {
  if (dropped_ == 0 || (reported_ && NowMs - lastReport_ < kReportMs)) return;
  WriteLine();
  reported_ = true;
  lastReport_ = NowMs;
}

TAnnouncementRateLimit::TBucket* TAnnouncementRateLimit::BucketOf(const String& Address, uint64_t NowMs) {
  const auto known = senders_.find(Address);
  if (known != senders_.end()) return &known->second;
  if (senders_.size() >= kMaxSenders && NowMs >= nextSweep_) {
    for (auto it = senders_.begin(); it != senders_.end();) {
      Refill(it->second, NowMs);
      // Only buckets refilled to a whole burst are forgotten, since they would start again at
      // kFull anyway.
      it = it->second.Tokens == kFull ? senders_.erase(it) : std::next(it);
    }
    // A full table of busy senders is not swept again for every newcomer.
    nextSweep_ = NowMs + 1000;
  }
  // When the table is still full after the sweep, the unknown sender shares newcomers_, which is
  // refilled and spent like any bucket.
  if (senders_.size() >= kMaxSenders) return &newcomers_;
  return &senders_.emplace(Address, TBucket{kFull, NowMs, false}).first->second;
}

void TAnnouncementRateLimit::Refill(TBucket& Bucket, uint64_t NowMs) {
  if (NowMs <= Bucket.Last) return;
  // Capping the gap at kFull ms keeps the product from overflowing, and 16000 ms already refills
  // 64000 thousandths. For example, 250 ms adds 1000, which is one datagram.
  const uint64_t elapsed = std::min<uint64_t>(NowMs - Bucket.Last, uint64_t(kFull));
  Bucket.Tokens = std::min(kFull, Bucket.Tokens + int64_t(elapsed) * kPerSecond);
  Bucket.Last = NowMs;
}

void TAnnouncementRateLimit::WriteLine() {
  sink_("Services announcement: " + Counted(dropped_, "datagram", "datagrams") + " from " +
        Counted(droppedSenders_, "sender", "senders") + " dropped over the rate of " + std::to_string(kBurst) +
        " at once and " + std::to_string(kPerSecond) + " a second per sender" +
        (reported_ ? " since the last such line" : ""));
  dropped_ = 0;
  droppedSenders_ = 0;
  newcomers_.Dropped = false;
  for (auto& sender : senders_) sender.second.Dropped = false;
}

}  // namespace ostravix

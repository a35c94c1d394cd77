// Hostile announcements against the running program, each attack beside the calm clients
// (hostile_test_support.h). They need no login and no TCP connection, only the local
// network: the daemon listens to the announcement group on its loopback (the only
// interface of its network namespace), and the attack sends there from forged loopback
// sources. A hundred datagrams a second of 255 services with long names, well-formed and
// with entries running off their end, from fifty senders each within its rate; and the
// same hundred a second from one sender, beyond its rate.
#include "core/protocol/announced_services.h"
#include "core/protocol/announcement_rate_limit.h"
#include "core/tests/group_sender.h"
#include "core/tests/numbered_name.h"
#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

using testing_support::GroupSender;

// Names of Length characters that differ only at their end, so that comparing two of them
// reads them whole.
String NumberedLongName(size_t Length, int Number) {
  const std::string tail = NumberedName("#", Number);
  return String(Length - tail.size(), 'n') + tail;
}

// 255 services of one 50-character network and 181-character names, each with DataBytes
// of data: 61 KB without data.
TBytes FullAnnouncement(size_t DataBytes) {
  TAnnouncedServicesList list;
  for (int i = 0; i < 255; ++i) {
    list.Add(NumberedLongName(50, 0), NumberedLongName(181, i), TBytes(DataBytes, 0x5A), 1, uint16_t(20000 + i));
  }
  return BuildAnnouncementDatagram(kAnnouncementMessage, list);
}

// 64 KB whose last entry runs off the end: read through before it is refused.
TBytes CutAnnouncement() {
  TBytes datagram = FullAnnouncement(16);
  datagram.resize(65000);
  return datagram;
}

// The health answers may be late by this much more than calm: a few datagrams' reading.
constexpr Ms kHealthSlack{10};

// Sends Datagrams in turn, a hundred a second, each from the next of Senders, while the
// attack presses. Nothing answers a datagram: what the daemon made of them its stderr
// tells (each plan's Judge); the attack tells each one the local network took, as a
// datagram it refused never pressed. Answers the datagrams sent.
int64_t Flood(AttackContext& Context, const std::vector<TBytes>& Datagrams, int Senders) {
  std::vector<std::unique_ptr<GroupSender>> senders;
  for (int i = 0; i < Senders; ++i) {
    senders.push_back(std::make_unique<GroupSender>(NumberedName("127.0.1.", 1 + i)));
  }
  const auto ready = std::count_if(senders.begin(), senders.end(), [](const auto& s) { return s->Ready(); });
  Context.Answered("senders bound to their addresses", Senders, ready);
  if (ready < Senders) return 0;
  int64_t tried = 0, sent = 0;
  auto due = TPeerClock::now();
  Context.Pressing();
  for (; Context.Pressed(); ++tried) {
    std::this_thread::sleep_until(due);
    due += Ms(10);
    sent += senders[size_t(tried) % senders.size()]->Send(Datagrams[size_t(tried) % Datagrams.size()]);
  }
  Context.Answered("datagrams taken by the network", tried, sent);
  return sent;
}

// The lines of the daemon's stderr that report dropped announcements.
int DropLines(const std::string& Stderr) {
  int lines = 0;
  for (size_t at = Stderr.find("Services announcement: "); at != std::string::npos;
       at = Stderr.find("Services announcement: ", at + 1)) {
    ++lines;
  }
  return lines;
}

// A hundred datagrams a second from Senders senders, in turn.
AttackPlan FloodPlan(const std::vector<TBytes>& Datagrams, int Senders) {
  AttackPlan plan;
  plan.Name = "100 announcements/s of 255 long names, " + std::to_string(Senders) + " sender" + (Senders > 1 ? "s" : "");
  plan.Unit = "datagrams";
  plan.HealthP90Slack = kHealthSlack;
  // The table's 1024 entries, and the kernel's 5 MiB receive buffer.
  plan.AllowedBytes = int64_t(8) << 20;
  plan.Run = [&Datagrams, Senders](AttackContext& c) { return Flood(c, Datagrams, Senders); };
  return plan;
}

TEST_F(HostileTest, AHundredAnnouncementsASecondOfLongNamesFromFiftySenders) {
  // Fifty senders at two a second each: every datagram is within its sender's rate, so
  // every one is read.
  static_assert(TAnnouncementRateLimit::kPerSecond >= 2);
  const std::vector<TBytes> datagrams = {FullAnnouncement(0), CutAnnouncement()};
  AttackPlan plan = FloodPlan(datagrams, 50);
  plan.Judge = [](const std::string& Stderr, std::vector<std::string>& Failed) {
    if (DropLines(Stderr) > 0) Failed.push_back("announcements within their rate dropped");
  };
  RunAttack(plan);
}

TEST_F(HostileTest, AHundredAnnouncementsASecondOfLongNamesFromOneSender) {
  const std::vector<TBytes> datagrams = {FullAnnouncement(0)};
  AttackPlan plan = FloodPlan(datagrams, 1);
  // The drops are told at once and then once a minute: one line or two in a run.
  plan.Judge = [](const std::string& Stderr, std::vector<std::string>& Failed) {
    const int lines = DropLines(Stderr);
    if (lines < 1) Failed.push_back("no line of the dropped announcements");
    if (lines > kLinesPerKindAndMinute) Failed.push_back("more than a line a minute of the dropped announcements");
  };
  RunAttack(plan);
}

}  // namespace
}  // namespace ostravix::faults::hostile

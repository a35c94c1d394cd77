#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/protocol/services_announcement_client.h"
#include "core/protocol/services_announcement_server.h"
#include "core/tests/numbered_name.h"
#include "core/threading/shared_handle.h"
#include "platform/tests/temp_registry.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

struct Heard {
  const char* network;
  const char* service;
  uint16_t port;
};

TBytes Datagram(uint8_t type, const std::vector<Heard>& services) {
  TAnnouncedServicesList list;
  for (const Heard& h : services) list.Add(h.network, h.service, {}, 1, h.port);
  return BuildAnnouncementDatagram(type, list);
}

void WriteSwitch(bool on) {
  TConfig config;
  ASSERT_TRUE(config.Open(kServicesAnnouncementKey, true));
  config.WriteBoolean("Activate", on);
}

// A listener without sockets, fed datagrams by hand; the shared timer engine is driven by
// the test with a fake clock.
class AnnouncementListenerTest : public testing::Test {
protected:
  AnnouncementListenerTest() {
    CreateSharedTimerEngine(false);
    listener_ = std::make_unique<TServicesAnnouncementClient>(std::vector<String>{});
    listener_->OnServiceAdded = [this](auto*, const TAnnouncedServiceData& s) { events_.push_back("+" + Name(s)); };
    listener_->OnServiceRemoved = [this](auto*, const TAnnouncedServiceData& s) { events_.push_back("-" + Name(s)); };
  }
  ~AnnouncementListenerTest() override {
    listener_.reset();
    FreeSharedTimerEngine();
    ProcessThreadMessages();
  }

  static std::string Name(const TAnnouncedServiceData& s) {
    return s.Network + "/" + s.Service + "@" + s.Address + ":" + std::to_string(s.Port);
  }
  void Hear(uint8_t type, const std::vector<Heard>& services, const String& from = "10.0.0.5") {
    const TBytes d = Datagram(type, services);
    listener_->ProcessDatagram(d.data(), d.size(), from);
  }
  std::vector<std::string> Table() const {
    std::vector<std::string> out;
    for (int i = 0; i < listener_->Count(); ++i) out.push_back(Name(*listener_->Items(i)));
    return out;
  }
  // Moves the clock in engine ticks and runs the timer messages that fall due.
  void Advance(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += TSharedTimerEngine::kTickMs) {
      clock_.Advance(TSharedTimerEngine::kTickMs);
      SharedTimerEngine()->Tick();
      ProcessThreadMessages();
    }
  }

  TempRegistry registry_;
  FakeTickClock clock_{5000};
  ScopedTickClock scopedClock_{clock_};
  std::unique_ptr<TServicesAnnouncementClient> listener_;
  std::vector<std::string> events_;
};

TEST_F(AnnouncementListenerTest, AnnouncementsAddAndTouchEntries) {
  Hear(kAnnouncementMessage, {{"Site", "Analytics", 8610}, {"Site", "Analytics @SECURE", 8410}});
  EXPECT_EQ(Table(), (std::vector<std::string>{"Site/Analytics@10.0.0.5:8610", "Site/Analytics @SECURE@10.0.0.5:8410"}));
  EXPECT_EQ(events_, (std::vector<std::string>{"+Site/Analytics@10.0.0.5:8610", "+Site/Analytics @SECURE@10.0.0.5:8410"}));
  EXPECT_EQ(listener_->Items(0)->LastSeen, 5000u);

  clock_.Advance(3000);
  events_.clear();
  Hear(kAnnouncementMessage, {{"SITE", "analytics", 8610}});  // the same entry, in other letters
  EXPECT_EQ(listener_->Count(), 2);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(listener_->Items(0)->LastSeen, 8000u);
  EXPECT_EQ(listener_->Items(1)->LastSeen, 5000u);

  // Another sender, or another port, is another entry.
  Hear(kAnnouncementMessage, {{"Site", "Analytics", 8610}}, "10.0.0.6");
  Hear(kAnnouncementMessage, {{"Site", "Analytics", 8611}});
  EXPECT_EQ(listener_->Count(), 4);
}

TEST_F(AnnouncementListenerTest, ARemovalDropsWhatTheAnnouncementAdded) {
  Hear(kAnnouncementMessage, {{"Site", "Analytics", 8610}, {"Site", "Other", 9000}});
  events_.clear();
  Hear(kRemovalMessage, {{"Site", "Analytics", 8611}});                   // another port
  Hear(kRemovalMessage, {{"Site", "Analytics", 8610}}, "10.0.0.9");       // another sender
  EXPECT_EQ(listener_->Count(), 2);
  Hear(kRemovalMessage, {{"site", "ANALYTICS", 8610}});  // compared as announcements are
  EXPECT_EQ(Table(), std::vector<std::string>{"Site/Other@10.0.0.5:9000"});
  EXPECT_EQ(events_, std::vector<std::string>{"-Site/Analytics@10.0.0.5:8610"});
  EXPECT_EQ(listener_->GetNetworkNames("Analytics"), "");
}

TEST_F(AnnouncementListenerTest, MalformedAndUnknownDatagramsChangeNothing) {
  TBytes bad = Datagram(kAnnouncementMessage, {{"Site", "Analytics", 8610}});
  bad[5] = 'X';
  listener_->ProcessDatagram(bad.data(), bad.size(), "10.0.0.5");
  Hear(3, {{"Site", "Analytics", 8610}});
  listener_->ProcessDatagram(nullptr, 0, "10.0.0.5");
  EXPECT_EQ(listener_->Count(), 0);
  EXPECT_TRUE(events_.empty());
}

TEST_F(AnnouncementListenerTest, EntriesExpireTwentyToFortySecondsAfterTheLastDatagram) {
  // The expiry timer started with the listener, at 5000.
  Advance(1000);
  Hear(kAnnouncementMessage, {{"Site", "Silent", 1}, {"Site", "Chatty", 2}});
  for (int i = 0; i < 7; ++i) {  // to 41000; the timer ticked at 25000 and at 45000 it will
    Advance(5000);
    Hear(kAnnouncementMessage, {{"Site", "Chatty", 2}});
  }
  EXPECT_EQ(listener_->Count(), 2);  // 19 s old at the first tick: kept
  Advance(4100);
  EXPECT_EQ(Table(), std::vector<std::string>{"Site/Chatty@10.0.0.5:2"});
  EXPECT_EQ(events_.back(), "-Site/Silent@10.0.0.5:1");
}

TEST_F(AnnouncementListenerTest, NetworkNamesInNameOrderWithTheirTrailingComma) {
  Hear(kAnnouncementMessage, {{"beta", "Analytics", 1}, {"Alpha", "Analytics @SECURE", 2}, {"gamma", "Recorder", 3}});
  Hear(kAnnouncementMessage, {{"BETA", "Archive", 4}, {"beta", "analytics", 5}}, "10.0.0.7");
  EXPECT_EQ(listener_->GetNetworkNames("Analytics"), "Alpha,beta,");
  EXPECT_EQ(listener_->GetNetworkNames("analytics @SECURE"), "Alpha,beta,");
  EXPECT_EQ(listener_->GetNetworkNames("Recorder"), "gamma,");
  EXPECT_EQ(listener_->GetNetworkNames("Nothing"), "");

  ASSERT_EQ(listener_->NetworkCount(), 3);
  EXPECT_EQ(listener_->Networks(0)->Name, "Alpha");
  const TServiceNetwork* beta = listener_->LocateNetwork("BETA");
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(beta->Name, "beta");  // spelled as first heard
  EXPECT_EQ(beta->Services, (std::vector<String>{"Analytics", "Archive"}));
  EXPECT_EQ(listener_->LocateNetwork("delta"), nullptr);
  EXPECT_EQ(listener_->Networks(3), nullptr);
}

TEST_F(AnnouncementListenerTest, NamesIgnoreCaseInEveryScript) {
  Hear(kAnnouncementMessage, {{"Produção", "Análise", 8610}, {"Élan", "Análise", 8611}});
  Hear(kAnnouncementMessage, {{"PRODUÇÃO", "ANÁLISE", 8610}, {"écluse", "ANÁLISE", 8612}, {"PRODUÇÃO", "Gravação", 8613}});
  // One network "Produção" (as first heard), the touched entry not added twice.
  EXPECT_EQ(Table(), (std::vector<std::string>{"Produção/Análise@10.0.0.5:8610", "Élan/Análise@10.0.0.5:8611",
                                               "écluse/ANÁLISE@10.0.0.5:8612", "PRODUÇÃO/Gravação@10.0.0.5:8613"}));
  ASSERT_EQ(listener_->NetworkCount(), 3);
  const TServiceNetwork* production = listener_->LocateNetwork("PRODUÇÃO");
  ASSERT_NE(production, nullptr);
  EXPECT_EQ(production->Name, "Produção");
  EXPECT_EQ(production->Services, (std::vector<String>{"Análise", "Gravação"}));
  // Sorted by the same folding: "écluse" before "Élan", though 'É' is the lower byte.
  EXPECT_EQ(listener_->GetNetworkNames("análise"), "Produção,écluse,Élan,");

  events_.clear();
  Hear(kRemovalMessage, {{"produção", "análise", 8610}});
  EXPECT_EQ(events_, std::vector<std::string>{"-Produção/Análise@10.0.0.5:8610"});
  EXPECT_EQ(listener_->GetNetworkNames("Análise"), "écluse,Élan,");
}

TEST_F(AnnouncementListenerTest, ExpiryRemovesFromTheLastEntryToTheFirstOneAtATime) {
  Hear(kAnnouncementMessage, {{"A", "S", 1}, {"B", "S", 2}, {"C", "S", 3}});
  clock_.Advance(2000);
  Hear(kAnnouncementMessage, {{"D", "S", 4}});
  // What a handler sees as each entry goes: the others still listed, their networks rebuilt.
  std::vector<std::string> seen;
  listener_->OnServiceRemoved = [&](auto* sender, const TAnnouncedServiceData& s) {
    seen.push_back(s.Network + " gone, left " + std::to_string(sender->Count()) + ": " + sender->GetNetworkNames("S"));
  };
  clock_.Advance(19000);  // A, B and C were last heard 21 s ago, D 19 s ago
  listener_->ExpireServices();
  EXPECT_EQ(seen, (std::vector<std::string>{"C gone, left 3: A,B,D,", "B gone, left 2: A,D,", "A gone, left 1: D,"}));
  EXPECT_EQ(Table(), std::vector<std::string>{"D/S@10.0.0.5:4"});
}

// 255 services of one datagram, numbered from First, each on a port of its own.
struct FloodDatagram {
  explicit FloodDatagram(int First) {
    for (int i = 0; i < 255; ++i) names.push_back(NumberedName("S", First + i));
    for (int i = 0; i < 255; ++i) services.push_back({"Flood", names[size_t(i)].c_str(), uint16_t(First + i)});
  }
  std::vector<std::string> names;
  std::vector<Heard> services;
};

TEST_F(AnnouncementListenerTest, OneSenderHoldsSixteenEntriesAndTheTable1024) {
  // Five datagrams of 255 services from one sender: it keeps its first 16, no more.
  for (int d = 0; d < 5; ++d) Hear(kAnnouncementMessage, FloodDatagram(d * 255).services, "10.0.0.5");
  EXPECT_EQ(listener_->Count(), 16);
  EXPECT_EQ(listener_->Count(), TServicesAnnouncementClient::kMaxServicesPerSender);
  // A server heard after the flood still gets in.
  Hear(kAnnouncementMessage, {{"Site", "Analytics", 8610}}, "10.0.1.1");
  EXPECT_EQ(listener_->GetNetworkNames("Analytics"), "Site,");

  // 63 more flooding senders fill the table: 1024 entries, 16 from each of 64.
  for (int sender = 0; sender < 63; ++sender) {
    Hear(kAnnouncementMessage, FloodDatagram(0).services, NumberedName("10.0.2.", sender));
  }
  EXPECT_EQ(listener_->Count(), 1024);
  EXPECT_EQ(listener_->Count(), TServicesAnnouncementClient::kMaxServices);
  Hear(kAnnouncementMessage, {{"Late", "Analytics", 8610}}, "10.0.3.1");
  EXPECT_EQ(listener_->Count(), 1024);
  // Entries already heard are still refreshed, and a removal makes room for its sender.
  clock_.Advance(100);
  Hear(kAnnouncementMessage, {{"Flood", "S0", 0}}, "10.0.0.5");
  EXPECT_EQ(listener_->Items(0)->LastSeen, 5100u);
  Hear(kRemovalMessage, {{"Flood", "S0", 0}}, "10.0.0.5");
  Hear(kAnnouncementMessage, {{"Flood", "S300", 300}}, "10.0.0.5");
  EXPECT_EQ(listener_->Count(), 1024);
  EXPECT_EQ(Table().back(), "Flood/S300@10.0.0.5:300");
}

TEST_F(AnnouncementListenerTest, DatagramsOverTheirSendersRateAreDroppedAndCountedInALineAMinute) {
  std::vector<std::string> lines;
  listener_->RateLimit().SetSink([&](std::string_view line) { lines.emplace_back(line); });
  const TBytes good = Datagram(kAnnouncementMessage, {{"Site", "Analytics", 8610}});
  TBytes malformed = good;
  malformed[8] = 2;  // an entry more than it holds
  const auto hear = [&](const TBytes& d, const String& from) { return listener_->ProcessDatagram(d.data(), d.size(), from); };

  // 16 at once, malformed ones included; then 4 a second.
  int read = 0;
  for (int i = 0; i < 16; ++i) read += hear(malformed, "10.0.0.5");
  EXPECT_EQ(read, 16);
  EXPECT_FALSE(hear(good, "10.0.0.5"));
  EXPECT_EQ(listener_->Count(), 0);
  EXPECT_TRUE(hear(good, "10.0.0.6"));  // another sender has its own rate
  clock_.Advance(250);
  EXPECT_TRUE(hear(good, "10.0.0.5"));
  EXPECT_FALSE(hear(good, "10.0.0.5"));
  EXPECT_EQ(listener_->Count(), 2);

  // The first drop is told at once; the others are counted until a minute has passed.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Services announcement: 1 datagram from 1 sender dropped over the rate of 16 at once and 4 a "
                      "second per sender");
  for (int i = 0; i < 100; ++i) hear(good, "10.0.0.7");
  Advance(59000);
  EXPECT_EQ(lines.size(), 1u);
  // The expiry timer's next tick after the minute.
  Advance(20000);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Services announcement: 85 datagrams from 2 senders dropped over the rate of 16 at once and 4 "
                      "a second per sender since the last such line");
}

TEST_F(AnnouncementListenerTest, AReadEventOnASocketThatIsGoneEnds) {
  // A socket that is not open reads 0, as one closed meanwhile does; the round must end. It
  // runs in a child process so that a round that never ends fails instead of hanging.
  TServicesAnnouncementClient listener({"127.0.0.1"});
  ASSERT_EQ(listener.SocketCount(), 1);
  auto* socket = const_cast<TUDPSocket*>(listener.Socket(0));
  ASSERT_EQ(socket->RawSocket(), nullptr);
  EXPECT_EXIT(
      {
        alarm(5);
        socket->OnDataAvailable(socket, 0);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(AnnouncementSenderTest, SwitchedOffItStaysInactiveAndOpensNothing) {
  TempRegistry registry;
  WriteSwitch(false);
  TServicesAnnouncementServer sender({"127.0.0.1"});
  ASSERT_TRUE(sender.AddService("Site", "Analytics", {}, 1, 8610));
  sender.StartAnnouncement();
  EXPECT_FALSE(sender.Active());
  EXPECT_EQ(sender.Socket(0)->State(), ssClosed);
  sender.StopAnnouncement();  // inactive: nothing
  EXPECT_EQ(sender.Interval(), 5000);
}

TEST(AnnouncementSenderTest, ServicesAreKeptUniqueAndRemovedWhileInactive) {
  TempRegistry registry;
  WriteSwitch(false);
  TServicesAnnouncementServer sender(std::vector<String>{});
  EXPECT_TRUE(sender.AddService("Site", "Analytics", {}, 1, 8610));
  EXPECT_FALSE(sender.AddService("Site2", "Other", {}, 1, 8610));
  EXPECT_TRUE(sender.AddService("Site", AppendSecureServiceTag("Analytics"), {}, 1, 8410));
  sender.RemoveService(sender.Services().LocateByPort(8610));
  ASSERT_EQ(sender.Services().Count(), 1);
  EXPECT_EQ(sender.Services().Items(0)->Port, 8410);
  sender.ClearServices();
  EXPECT_EQ(sender.Services().Count(), 0);
}

}  // namespace
}  // namespace ostravix

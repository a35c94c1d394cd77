// The services announcement over real multicast, inside network namespaces the tests make:
// one with its own loopback, and two joined by a veth pair.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/config/config.h"
#include "core/protocol/services_announcement_client.h"
#include "core/protocol/services_announcement_server.h"
#include "core/tests/group_sender.h"
#include "core/tests/numbered_name.h"
#include "core/tests/private_network.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/temp_registry.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

using testing_support::EnterPrivateNetwork;
using testing_support::kPatience;
using testing_support::LoopThread;

// Writes the Activate switch that StartAnnouncement reads: when it is off, the sender stays
// inactive.
void WriteSwitch(bool on) {
  TConfig config;
  config.Open(kServicesAnnouncementKey, true);
  config.WriteBoolean("Activate", on);
}

// Asks the owner until the condition holds; false when patience ran out.
bool WaitOn(LoopThread& owner, const std::function<bool()>& done) {
  // Each check runs through OnOwner, on the owner's thread, so it reads state only where the loop
  // itself changes it.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!owner.OnOwner(done)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Hears the announcement group on one interface and keeps each datagram's message type.
struct GroupRecorder {
  explicit GroupRecorder(const std::string& address) {
    // Binds to one interface's address on the announcement port and joins the announcement group
    // there.
    socket.Addr = address;
    socket.Port = std::to_string(AnnouncementPort);
    socket.MultiCast = true;
    socket.MultiCastAddr = AnnouncementGroupAddress;
    // Address reuse lets the recorder share the announcement port with a listener in the same
    // namespace.
    socket.ReuseAddr = true;
    socket.ResolveByThread = false;
    // Drains every datagram waiting at each event. It records byte 7 of each datagram as its
    // message type, or 0 for one of 7 bytes or fewer; the tests expect 1 for announcements and 2
    // for removals.
    socket.OnDataAvailable = [this](TBaseSocket*, uint16_t) {
      uint8_t block[65536];
      SocketAddress from;
      int n;
      while ((n = socket.ReceiveFrom(block, sizeof block, from)) >= 0) types.push_back(n > 7 ? block[7] : 0);
    };
    socket.Listen();
  }
  TUDPSocket socket;
  std::vector<int> types;
};

// Kept together so that `parts = {}` destroys all three on the owner thread.
struct LoopbackParts {
  std::unique_ptr<GroupRecorder> recorder;
  std::unique_ptr<TServicesAnnouncementClient> listener;
  std::unique_ptr<TServicesAnnouncementServer> sender;
};

TEST(ServicesAnnouncementThreadsTest, AnnouncesAtOnceAndEveryFiveSecondsAndSendsRemovals) {
  LoopThread owner;
  // Moves the owner thread into a fresh network namespace. A non-empty result is the reason this
  // was refused, and the test is then skipped.
  const std::string refused = owner.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "multicast test skipped: " << refused;
  TempRegistry registry;
  // The switch starts off, so the first StartAnnouncement below has to leave the sender inactive.
  WriteSwitch(false);
  // The fake clock, starting at 1000, stands in for the tick clock while the test drives the timer
  // engine by hand.
  FakeTickClock clock(1000);
  ScopedTickClock scopedClock(clock);
  CreateSharedTimerEngine(false);

  LoopbackParts parts;
  owner.OnOwner([&] {
    parts.recorder = std::make_unique<GroupRecorder>("127.0.0.1");
    parts.listener = std::make_unique<TServicesAnnouncementClient>(std::vector<String>{"127.0.0.1"});
    parts.listener->StartListening();
    parts.sender = std::make_unique<TServicesAnnouncementServer>(std::vector<String>{"127.0.0.1"});
    parts.sender->AddService("Site", "Analytics", {}, 1, 8610);
    parts.sender->AddService("Site", AppendSecureServiceTag("Analytics"), {}, 1, 8410);
    parts.sender->StartAnnouncement();  // switched off
    return 0;
  });
  EXPECT_FALSE(owner.OnOwner([&] { return parts.sender->Active(); }));

  // With the switch on, the next StartAnnouncement activates the sender and announces both
  // services at once.
  WriteSwitch(true);
  owner.OnOwner([&] {
    parts.sender->StartAnnouncement();
    parts.sender->StartAnnouncement();  // active already: nothing more
    return 0;
  });
  // The listener hears both services from the immediate announcement.
  ASSERT_TRUE(WaitOn(owner, [&] { return parts.listener->Count() == 2; }));
  EXPECT_EQ(owner.OnOwner([&] { return parts.listener->GetNetworkNames("Analytics"); }), "Site,");
  EXPECT_EQ(owner.OnOwner([&] { return parts.listener->Items(0)->Address; }), "127.0.0.1");

  // The timer's announcement, driven by the fake clock.
  for (int t = 0; t < 510; ++t) {
    // Moves the fake clock tick by tick and runs the engine each time, so the announcement timer
    // falls due.
    clock.Advance(TSharedTimerEngine::kTickMs);
    SharedTimerEngine()->Tick();
  }
  // At least two datagrams have now arrived: the first announcement and the timer's.
  ASSERT_TRUE(WaitOn(owner, [&] { return parts.recorder->types.size() >= 2; }));

  owner.OnOwner([&] {
    // Removing a service while active sends a removal datagram, and the listener drops that entry.
    parts.sender->RemoveService(parts.sender->Services().LocateByPort(8410));
    return 0;
  });
  ASSERT_TRUE(WaitOn(owner, [&] { return parts.listener->Count() == 1; }));
  // In the order sent: the first announcement, the timer's, the removal.
  EXPECT_EQ(owner.OnOwner([&] { return parts.recorder->types; }), (std::vector<int>{1, 1, 2}));

  // Stopped, a removal is silent; started again, it announces and removes aloud.
  owner.OnOwner([&] {
    // Stopped, the next removal sends nothing. StartAnnouncement then announces the one service
    // left (type 1), and ClearServices, while active, sends a removal (type 2); hence the recorder
    // expects {1, 1, 2, 1, 2}.
    parts.sender->StopAnnouncement();
    parts.sender->RemoveService(parts.sender->Services().LocateByPort(8610));
    parts.sender->AddService("Site", "Recorder", {}, 1, 9000);
    parts.sender->StartAnnouncement();
    parts.sender->ClearServices();
    return 0;
  });
  ASSERT_TRUE(WaitOn(owner, [&] { return parts.recorder->types.size() >= 5; }));
  EXPECT_EQ(owner.OnOwner([&] { return parts.recorder->types; }), (std::vector<int>{1, 1, 2, 1, 2}));

  owner.OnOwner([&] {
    // Destroyed on the owner thread, because their sockets belong to its loop.
    parts = {};
    return 0;
  });
  // Freed only after the parts that use it are gone.
  FreeSharedTimerEngine();
}

TEST(ServicesAnnouncementThreadsTest, AListenerInAnotherNetworkHearsTheAnnouncer) {
  LoopThread announcer, listenerOwner;
  std::string refused = listenerOwner.OnOwner([] { return EnterPrivateNetwork(); });
  // Taken on the listener's thread, because the link to its namespace is made from the announcer's
  // thread.
  const pid_t listenerTid = listenerOwner.OnOwner([] { return gettid(); });
  if (refused.empty()) refused = announcer.OnOwner([&] {
    std::string failed = EnterPrivateNetwork();
    if (failed.empty()) failed = testing_support::LinkToPeerNetwork(listenerTid, "qrvsvc0", "qrvsvc1");
    if (failed.empty()) failed = testing_support::ConfigureLink("qrvsvc0", "10.86.50.1");
    return failed;
  });
  if (refused.empty()) refused = listenerOwner.OnOwner([] { return testing_support::ConfigureLink("qrvsvc1", "10.86.50.2"); });
  if (!refused.empty()) GTEST_SKIP() << "multicast test between two namespaces skipped: " << refused;
  TempRegistry registry;
  WriteSwitch(true);

  auto* listener = listenerOwner.OnOwner([] {
    auto* l = new TServicesAnnouncementClient({"10.86.50.2"});
    l->StartListening();
    return l;
  });
  auto* sender = announcer.OnOwner([] {
    auto* s = new TServicesAnnouncementServer({"10.86.50.1"});
    s->AddService("Site", "Analytics", {7}, 2, 8610);
    s->StartAnnouncement();
    return s;
  });
  ASSERT_TRUE(announcer.OnOwner([&] { return sender->Active(); }));
  // A fresh link may drop the first datagrams: announce again until heard.
  const bool heard = WaitOn(listenerOwner, [&] {
    if (listener->Count() > 0) return true;
    announcer.loop().PostTask([&] { sender->SendAnnouncement(); });
    return false;
  });
  ASSERT_TRUE(heard);
  ASSERT_EQ(listenerOwner.OnOwner([&] { return listener->Count(); }), 1);
  EXPECT_EQ(listenerOwner.OnOwner([&] { return listener->Items(0)->Address; }), "10.86.50.1");
  EXPECT_EQ(listenerOwner.OnOwner([&] { return listener->GetNetworkNames("Analytics @SECURE"); }), "Site,");

  announcer.OnOwner([&] {
    // ClearServices on the active sender sends a removal, which empties the listener.
    sender->ClearServices();
    return 0;
  });
  EXPECT_TRUE(WaitOn(listenerOwner, [&] { return listener->Count() == 0; }));

  // Each object is deleted on the thread that created it.
  announcer.OnOwner([&] {
    delete sender;
    return 0;
  });
  listenerOwner.OnOwner([&] {
    delete listener;
    return 0;
  });
}

TEST(ServicesAnnouncementThreadsTest, OneReadEventReadsAtMostFourDatagrams) {
  LoopThread owner;
  const std::string refused = owner.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "multicast test skipped: " << refused;
  constexpr int kSenders = 10;
  std::vector<int> readPerEvent;
  auto* listener = owner.OnOwner([&] {
    auto* l = new TServicesAnnouncementClient({"127.0.0.1"});
    l->StartListening();
    auto* socket = const_cast<TUDPSocket*>(l->Socket(0));
    // Wraps the socket's own read handler and records how many entries each event added; each
    // datagram adds one, since every sender and port differs.
    socket->OnDataAvailable = [&, l, read = socket->OnDataAvailable](TBaseSocket* s, uint16_t e) {
      const int before = l->Count();
      read(s, e);
      readPerEvent.push_back(l->Count() - before);
    };
    // Ten datagrams, from ten senders, wait in the socket before its first event: the
    // loop is busy with this task meanwhile.
    for (int i = 0; i < kSenders; ++i) {
      TAnnouncedServicesList one;
      one.Add("Site", "Analytics", {}, 1, uint16_t(8610 + i));
      // Each GroupSender uses its own 127.0.0.x source. The sends happen inside this task, so all
      // ten datagrams queue before the loop can handle the socket.
      EXPECT_TRUE(testing_support::GroupSender(NumberedName("127.0.0.", 2 + i)).Send(BuildAnnouncementDatagram(1, one)));
    }
    return l;
  });
  ASSERT_TRUE(WaitOn(owner, [&] { return listener->Count() == kSenders; }));
  const std::vector<int> seen = owner.OnOwner([&] { return readPerEvent; });
  // Ten datagrams at four per event need at least (10 + 3) / 4 = 3 events.
  EXPECT_GE(seen.size(), size_t((kSenders + 3) / 4)) << testing::PrintToString(seen);
  // Checks the limit both through the class constant and as the literal the test name states.
  for (const int read : seen) EXPECT_LE(read, TServicesAnnouncementClient::kMaxDatagramsPerTurn);
  for (const int read : seen) EXPECT_LE(read, 4);
  owner.OnOwner([&] {
    delete listener;
    return 0;
  });
}

}  // namespace
}  // namespace ostravix

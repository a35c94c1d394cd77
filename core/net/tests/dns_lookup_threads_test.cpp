#include "core/net/dns_lookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/tests/loop_thread.h"

using namespace ostravix;
using ostravix::testing_support::PumpUntil;

namespace {

// Every lookup has been freed, and with it its thread.
void WaitForLookups() { ASSERT_TRUE(PumpUntil([] { return TDnsLookup::LiveCount() == 0; })); }

TEST(DnsLookupThreadsTest, AResultPostedToALoopThatEndsUnhandledIsFreedWithItsThread) {
  std::atomic<bool> delivered{false};
  std::thread owner([&] {
    auto* lookup = new TDnsLookup("");  // answered at once: not found
    lookup->OnResult = [&](TDnsLookup*, bool, const String&) { delivered = true; };
    lookup->Start();
    // Its result is on this loop now; the thread ends without ever handling it.
    while (!lookup->Finished()) std::this_thread::yield();
  });
  owner.join();
  EXPECT_EQ(TDnsLookup::LiveCount(), 0);
  EXPECT_FALSE(delivered.load());
  WaitForLookups();
}

TEST(DnsLookupThreadsTest, ALookupWhoseLoopEndedBeforeItsResultFreesItselfOnItsThread) {
  std::atomic<bool> delivered{false};
  std::thread owner([&] {
    auto* lookup = new TDnsLookup("");
    lookup->OnResult = [&](TDnsLookup*, bool, const String&) { delivered = true; };
    MessageLoop::Current().End();
    lookup->Start();
  });
  owner.join();
  // ThreadSanitizer reports a thread that nobody joined nor detached at exit.
  WaitForLookups();
  EXPECT_FALSE(delivered.load());
}

TEST(DnsLookupThreadsTest, OwnersWhoseLoopsEndAtAnyMomentFreeEveryLookup) {
  // Owners pump for a while and then end, some by leaving, some by another thread ending
  // their loop under them; results are delivered, dropped or never posted on the way.
  constexpr int kOwners = 8, kLookups = 12;
  std::atomic<int> delivered{0};
  std::vector<std::shared_ptr<MessageLoop>> loops(kOwners);
  std::atomic<int> ready{0};
  std::vector<std::thread> owners;
  for (int o = 0; o < kOwners; ++o) {
    owners.emplace_back([&, o] {
      loops[o] = MessageLoop::CurrentShared();
      std::vector<TDnsLookup*> started;
      for (int i = 0; i < kLookups; ++i) {
        auto* lookup = new TDnsLookup(i % 2 ? "127.0.0.1" : "");
        lookup->OnResult = [&](TDnsLookup*, bool, const String&) { ++delivered; };
        lookup->Start();
        started.push_back(lookup);
        if (o % 2) {
          for (int pass = 0; pass < (o + i) % 4; ++pass) MessageLoop::Current().ProcessPending();
        }
      }
      if (o % 2 == 0) {
        // Nothing has handled a result yet and nobody else ends this loop, so the lookups
        // stay until it does: wait until all their results are on it.
        for (TDnsLookup* lookup : started) {
          while (!lookup->Finished()) std::this_thread::yield();
        }
      }
      ++ready;
      // Owners 0 and 4 leave at once, dropping every result.
      for (int pass = 0; pass < (o % 4) * 20 && !MessageLoop::Current().Ended(); ++pass) {
        MessageLoop::Current().RunOnce(0);
      }
    });
  }
  while (ready.load() < kOwners) std::this_thread::yield();
  for (int o = 1; o < kOwners; o += 2) loops[o]->End();
  for (auto& t : owners) t.join();
  WaitForLookups();
  EXPECT_LE(delivered.load(), kOwners * kLookups);
}

}  // namespace

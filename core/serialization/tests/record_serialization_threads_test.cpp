// Field-list walks take no lock: they keep no state of their own, so threads serializing
// their own records at the same time must not race (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/serialization/geometry.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {
namespace {

QRV_ENUM(TThreadState, uint8_t, tsIdle, tsBusy);

struct TThreadRecord {
  QRV_RECORD(TThreadRecord,
             QRV_F(Index),
             QRV_F(Name),
             QRV_F(State),
             QRV_F(ID),
             QRV_F(Box));
  int32_t Index = 0;
  String Name;
  TThreadState State = tsIdle;
  TQUID ID;
  TRect Box;
};

TEST(RecordSerializationThreads, ConcurrentWalksNeedNoSharedLock) {
  const TThreadRecord shared{.Index = 1, .Name = "shared", .State = tsBusy,
                             .ID = TQUID::CreateNew("00000000-0000-0000-0000-000000000001"),
                             .Box = {.Left = 1, .Top = 2, .Right = 3, .Bottom = 4}};
  const TBytes expected = SerializeRecord(shared);
  constexpr int kThreads = 4;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        TThreadRecord own;
        if (SerializeRecord(shared) != expected || !DeserializeRecord(own, expected)) ++failures[t];
        if (own.Name != "shared" || own.State != tsBusy || own.Box.Right != 3) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace ostravix

// Once filled, the command registry is only read, without a lock, and the frame codec keeps
// no state: workers sending results and the service thread decoding may run at once (run
// under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"

namespace ostravix {
namespace {

class TCommCommandThreadsResult : public TCommCommandOK {
  QRV_OBJECT(TCommCommandThreadsResult, TCommCommandOK,
             QRV_F(Worker),
             QRV_F(Sequence));
  int32_t Worker = 0;
  int32_t Sequence = 0;
};

TEST(CommandFrameThreads, WorkersEncodeDecodeAndCreateAtOnce) {
  const ScopedCommandRegistry registry;
  RegisterCommCommand<TCommCommandOK>();
  RegisterCommCommand<TCommCommandThreadsResult>();
  constexpr int kThreads = 4;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        TCommCommandThreadsResult sent;
        sent.OK = true;
        sent.Worker = t;
        sent.Sequence = i;
        const TBytes frame = EncodeCommandFrame(sent);
        String name;
        TCommParams params;
        if (DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params) != int64_t(frame.size())) {
          ++failures[t];
          continue;
        }
        auto created = CreateCommandFromName(name, params);
        auto* received = dynamic_cast<TCommCommandThreadsResult*>(created.get());
        if (!received || !received->OK || received->Worker != t || received->Sequence != i) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "worker " << t;
}

}  // namespace
}  // namespace ostravix

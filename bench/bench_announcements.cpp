// The announcement listener reading a datagram of 255 services of one network with long
// names, as a flood sends them (61 KB), against a datagram of the same size that holds one
// service: what a datagram costs goes by its bytes, not by its entries squared (goal: at
// most 3 times).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_compare.h"
#include "core/protocol/announced_services.h"
#include "core/protocol/services_announcement_client.h"
#include "core/threading/shared_timer.h"
#include "platform/tick_clock.h"

using namespace ostravix;

namespace {

constexpr size_t kNetworkLength = 50;
constexpr size_t kServiceLength = 181;

// Long names that differ only at their end, so that comparing two reads them whole.
String LongName(size_t Length, int Number) {
  const std::string tail = "#" + std::to_string(Number);
  return String(Length - tail.size(), 'n') + tail;
}

TBytes Datagram(int Services) {
  TAnnouncedServicesList list;
  // The one service takes the bytes of all 255.
  const size_t serviceLength = Services == 1 ? 255 * (kNetworkLength + kServiceLength + 9) - kNetworkLength - 9
                                             : kServiceLength;
  for (int i = 0; i < Services; ++i) {
    list.Add(LongName(kNetworkLength, 0), LongName(serviceLength, i), {}, 1, uint16_t(20000 + i));
  }
  return BuildAnnouncementDatagram(kAnnouncementMessage, list);
}

// One sender's datagrams, each a quarter of a second after the last: within its rate, so
// every one is read, and after the first each refreshes the entries it made.
void ReadDatagrams(benchmark::State& state, int Services) {
  FakeTickClock clock(1000);
  ScopedTickClock scoped(clock);
  CreateSharedTimerEngine(false);
  {
    TServicesAnnouncementClient listener(std::vector<String>{});
    const TBytes datagram = Datagram(Services);
    for (auto _ : state) {
      clock.Advance(250);
      benchmark::DoNotOptimize(listener.ProcessDatagram(datagram.data(), datagram.size(), "10.0.0.5"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(datagram.size()));
  }
  FreeSharedTimerEngine();
}

void BM_ListenerReads255Services(benchmark::State& state) { ReadDatagrams(state, 255); }
BENCHMARK(BM_ListenerReads255Services);

void BM_ListenerReadsOneServiceOfTheSameBytes(benchmark::State& state) { ReadDatagrams(state, 1); }
BENCHMARK(BM_ListenerReadsOneServiceOfTheSameBytes);

bench::CompareAtStart c1("BM_ListenerReads255Services", "BM_ListenerReadsOneServiceOfTheSameBytes", 3.0);

}  // namespace

/*
 * Tests the worker socket pool and the process-wide threaded socket setup by watching where
 * sockets are made and destroyed. A pool holds worker threads, each with its own loop. GetSocket
 * hands a new raw socket to the least loaded worker, and DestroySocket, ConnectSocket and the like
 * pass requests to that socket's worker, which serves them on its own thread. RecordedSocket
 * writes the thread that runs its destructor into a shared Deaths record, so tests can check both
 * how many sockets were freed and on which thread. Later tests free a pool, or the library
 * globals, while sockets still refer to them, and check that those sockets end up closed and
 * empty.
 */
#include "core/net/threaded_socket_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/library_init.h"
#include "core/config/config.h"
#include "core/config/tcpip_config.h"
#include "core/net/base_socket.h"
#include "core/net/tcp_socket_thread.h"
#include "core/net/tests/loopback_peer.h"
#include "core/net/threaded_sockets.h"
#include "platform/tests/temp_registry.h"

using namespace ostravix;
using ostravix::testing_support::Eventually;
using ostravix::testing_support::LoopbackPeer;

namespace {

// Where and when pooled sockets die.
struct Deaths {
  // Guards threads, since destructors append to it from worker threads while the test thread reads
  // it.
  std::mutex lock;
  std::vector<std::thread::id> threads;
  int Count() {
    std::lock_guard guard(lock);
    return int(threads.size());
  }
};

class RecordedSocket : public TRawSocket {
public:
  explicit RecordedSocket(std::shared_ptr<Deaths> deaths) : deaths_(std::move(deaths)) {}
  // Runs on whatever thread frees the socket, so the recorded id shows which worker did it.
  ~RecordedSocket() override {
    std::lock_guard guard(deaths_->lock);
    deaths_->threads.push_back(std::this_thread::get_id());
  }

private:
  // Shared, so the record stays valid for sockets freed during pool teardown as well as for the
  // test that reads it.
  std::shared_ptr<Deaths> deaths_;
};

// The factory lambda copies the shared pointer, so every socket the pool makes reports into the
// same record.
std::shared_ptr<TWorkerSocketPool> RecordingPool(int workers, const std::shared_ptr<Deaths>& deaths) {
  return std::make_shared<TWorkerSocketPool>(workers, "Socket Pool TCP", tpNormal,
                                             [deaths] { return new RecordedSocket(deaths); });
}

// Takes each worker's socket count in worker order, so a whole distribution can be compared in one
// assertion.
std::vector<int> Counts(const TWorkerSocketPool& pool) {
  std::vector<int> counts;
  for (int i = 0; i < pool.WorkerCount(); ++i) counts.push_back(pool.Worker(i).SocketCount());
  return counts;
}

TEST(ThreadedSocketPoolTest, APoolHasAtLeastOneWorkerNamedAfterIt) {
  // A request for zero workers still yields one worker, and each worker's name is the pool name
  // with a 1-based suffix.
  auto pool = std::make_shared<TWorkerSocketPool>(0, "Socket Pool TCP", tpNormal);
  ASSERT_EQ(pool->WorkerCount(), 1);
  EXPECT_EQ(pool->Worker(0).DebugName(), "Socket Pool TCP #1");
  auto three = std::make_shared<TWorkerSocketPool>(3, "Socket Pool UDP", tpNormal);
  ASSERT_EQ(three->WorkerCount(), 3);
  EXPECT_EQ(three->Worker(2).DebugName(), "Socket Pool UDP #3");
}

TEST(ThreadedSocketPoolTest, ANewSocketGoesToTheFirstWorkerWithTheFewest) {
  auto deaths = std::make_shared<Deaths>();
  auto pool = RecordingPool(3, deaths);
  std::vector<TRawSocket*> sockets;
  // Placement with 3 workers: sockets go to workers 0, 1 and 2, then to worker 0 again as the
  // first of three equals, giving {2, 1, 1}; the fifth then goes to worker 1, the first of those
  // holding one.
  for (int i = 0; i < 4; ++i) sockets.push_back(pool->GetSocket());
  ASSERT_EQ(Counts(*pool), (std::vector<int>{2, 1, 1}));
  TRawSocket* added = pool->GetSocket();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Counts(*pool), (std::vector<int>{2, 2, 1}));
  // Made on its worker's thread, whose loop it belongs to.
  EXPECT_EQ(added->OwnerLoop().OwnerThread(), pool->Worker(1).ThreadId());
  sockets.push_back(added);
  // Iterates by reference because DestroySocket nulls the pointer it is given, as the next test
  // shows.
  for (TRawSocket*& socket : sockets) pool->DestroySocket(socket);
  EXPECT_EQ(Counts(*pool), (std::vector<int>{0, 0, 0}));
}

TEST(ThreadedSocketPoolTest, DestroySocketReturnsOnceItsWorkerHasFreedIt) {
  auto deaths = std::make_shared<Deaths>();
  auto pool = RecordingPool(2, deaths);
  TRawSocket* first = pool->GetSocket();
  TRawSocket* second = pool->GetSocket();
  ASSERT_EQ(Counts(*pool), (std::vector<int>{1, 1}));
  // DestroySocket returns only after worker 1 has run the destructor, so the death count and
  // thread can be checked at once, with no waiting.
  pool->DestroySocket(second);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(deaths->Count(), 1);
  EXPECT_EQ(deaths->threads[0], pool->Worker(1).ThreadId());
  EXPECT_EQ(Counts(*pool), (std::vector<int>{1, 0}));
  // A second request for it, or any request after, does nothing.
  TRawSocket* stale = first;
  // This call nulls first while stale keeps the old address; the death count staying at 2 shows
  // the two later requests for that address are ignored.
  pool->DestroySocket(first);
  pool->DestroySocket(stale);
  pool->ConnectSocket(stale);
  EXPECT_EQ(deaths->Count(), 2);
}

TEST(ThreadedSocketPoolTest, RequestsForASocketFreedMeanwhileDoNothing) {
  auto deaths = std::make_shared<Deaths>();
  // A lone worker outside any pool, addressed by the serial that CreateSocket writes back rather
  // than by pointer.
  TThreadedSocketPoolWorker worker("Socket Pool TCP #1", tpNormal, [deaths] { return new RecordedSocket(deaths); });
  uint64_t serial = 0;
  TRawSocket* socket = worker.CreateSocket(serial);
  ASSERT_NE(socket, nullptr);
  // Gives the socket a target, so a queued connect would have something to act on if it ever ran.
  socket->Pending.Addr = "127.0.0.1";
  socket->Pending.Port = "1";

  // The worker is held inside a task while the requests queue up behind it; the task then
  // frees the socket, before the requests get their turn.
  std::promise<void> open;
  std::promise<void> entered;
  // Runs on the worker's own loop and blocks it, so the requests issued below can only queue up.
  socket->OwnerLoop().PostTask([&] {
    entered.set_value();
    open.get_future().wait();
    worker.DestroySocket(serial);
    // The socket is already gone here, so this second destroy for the same serial finds nothing.
    worker.DestroySocket(serial);
  });
  // Waits until the loop is really blocked before any request is issued, so every request queues
  // behind the task.
  entered.get_future().wait();
  worker.ConnectSocket(serial);
  worker.DisconnectSocket(serial, false);
  worker.ListenSocket(serial, false);
  // DestroySocket waits for the worker, which stays blocked until open is set, so on the test
  // thread it would never return; a separate thread lets the test release the loop.
  std::thread waiting([&] { worker.DestroySocket(serial); });
  open.set_value();
  waiting.join();
  worker.DisconnectSocket(serial, true);
  // Only one death despite four destroy requests: only the first found the socket.
  EXPECT_EQ(deaths->Count(), 1);
  EXPECT_EQ(worker.SocketCount(), 0);

  // The worker goes on serving.
  uint64_t next = 0;
  EXPECT_NE(worker.CreateSocket(next), nullptr);
  // The new socket gets a different serial, so requests still aimed at the old one cannot reach
  // it.
  EXPECT_NE(next, serial);
}

TEST(ThreadedSocketPoolTest, FreeingAPoolFreesTheSocketsItsWorkersOwn) {
  auto deaths = std::make_shared<Deaths>();
  auto pool = RecordingPool(2, deaths);
  std::vector<std::thread::id> workers = {pool->Worker(0).ThreadId(), pool->Worker(1).ThreadId()};
  for (int i = 0; i < 3; ++i) ASSERT_NE(pool->GetSocket(), nullptr);
  // Dropping the last reference destroys the workers, which free the sockets they still hold.
  pool.reset();
  ASSERT_EQ(deaths->Count(), 3);
  // Each socket was freed on one of the pool's worker threads, never on the test thread.
  for (std::thread::id id : deaths->threads) EXPECT_NE(std::find(workers.begin(), workers.end(), id), workers.end());
}

TEST(ThreadedSocketPoolTest, ASocketObjectFreedAfterItsPoolFindsItGone) {
  // The peer drains whatever arrives, so the connection stays up until the pool is freed.
  LoopbackPeer peer([](int fd) { LoopbackPeer::ReadToEnd(fd, [](const uint8_t*, size_t) {}); });
  auto pool = std::make_shared<TWorkerSocketPool>(1, "Socket Pool TCP", tpNormal);
  TTCPSocket socket(pool.get());
  socket.Addr = "127.0.0.1";
  socket.Port = std::to_string(peer.Port());
  std::atomic<bool> connected{false};
  socket.OnSessionConnected = [&](TBaseSocket*, uint16_t e) { connected = e == 0; };
  socket.Connect();
  ASSERT_TRUE(Eventually([&] { return connected.load(); }));
  EXPECT_EQ(socket.State(), ssConnected);
  // Freeing the pool closes the connection and detaches the raw socket from the TCP socket object,
  // which itself lives on.
  pool.reset();
  EXPECT_EQ(socket.State(), ssClosed);
  EXPECT_EQ(socket.RawSocket(), nullptr);
  EXPECT_EQ(socket.SendStr("late"), -1);
  socket.Connect();  // nothing to get a socket from
  EXPECT_EQ(socket.RawSocket(), nullptr);
}

TEST(ThreadedSocketPoolTest, AThreadedSocketFreedAfterTheFinalizationFindsItsPoolGone) {
  LoopbackPeer peer([](int fd) { LoopbackPeer::ReadToEnd(fd, [](const uint8_t*, size_t) {}); });
  // Sets up the process-wide scheduler that TTCPSocketThread objects depend on.
  CreateThreadedSockets();
  auto socket = std::make_unique<TTCPSocketThread>();
  std::atomic<bool> connected{false};
  socket->OnConnected = [&](TTCPSocketThread*, uint16_t e) { connected = e == 0; };
  socket->Host = "127.0.0.1";
  socket->Port = peer.Port();
  socket->Connect();
  ASSERT_TRUE(Eventually([&] { return connected.load(); }));
  FreeThreadedSockets();
  EXPECT_FALSE(socket->HasSocket());
  // Without a socket, a threaded socket reports 0 bytes sent, where TTCPSocket above reports -1.
  EXPECT_EQ(socket->SendStr("late"), 0);
  socket.reset();
  // With the scheduler freed, constructing a new threaded socket throws.
  EXPECT_THROW(TTCPSocketThread(), ESchedulerNotSupplied);
}

// On Linux, /proc/self/task lists one entry per thread of the process.
int ProcessThreads() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(ThreadedSocketsTest, TheDeferredInitializationMakesThemFromTheSettingsAndEndsTheirThreads) {
  TempRegistry registry;
  // Saved here and restored at the end, so later tests see the global settings unchanged.
  const TTCPIPConfig saved = TCPIPConfig();
  {
    TConfig config;
    ASSERT_TRUE(config.Open("Software\\Quorvane Analytics", true));
    ASSERT_TRUE(config.OpenSection("TCPIP", true));
    config.WriteInteger("ThreadedSocketsCount", 3);
    config.WriteInteger("ThreadedSocketsPoolSize", 2);
    config.WriteInteger("UDPPortPoolRangeStart", 6000);
    config.WriteInteger("UDPPortPoolRangeEnd", 6100);
    config.WriteInteger("TCPPortPoolRangeStart", 7100);
    config.WriteInteger("TCPPortPoolRangeEnd", 7000);
  }
  // Points the global settings at the key just written and reloads them, so initialization sees 3
  // threads, pools of 2 workers and both port ranges.
  TCPIPConfig().RootKey = HKEY_LOCAL_MACHINE;
  TCPIPConfig().KeyPath = "Software\\Quorvane Analytics";
  TCPIPConfig().Load();

  // Baseline taken before initialization starts any socket threads.
  const int threadsBefore = ProcessThreads();
  InitializeLibraries();
  TWorkerThreadsScheduler* scheduler = SocketThreadScheduler();
  ASSERT_NE(scheduler, nullptr);
  ASSERT_EQ(scheduler->ThreadCount(), 3);
  EXPECT_EQ(scheduler->Thread(2).DebugName(), "Socket Thread #3");
  for (const auto& [pool, name] : {std::pair{TCPSocketPool(), "Socket Pool TCP"}, {UDPSocketPool(), "Socket Pool UDP"}}) {
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->WorkerCount(), 2);
    EXPECT_EQ(pool->Worker(0).DebugName(), std::string(name) + " #1");
    EXPECT_EQ(pool->Worker(1).DebugName(), std::string(name) + " #2");
  }
  ASSERT_NE(UDPPortPool(), nullptr);
  EXPECT_EQ(UDPPortPool()->FirstPort(), 6000);
  EXPECT_EQ(UDPPortPool()->LastPort(), 6100);
  // A fresh port pool begins handing out ports at the first port of its range.
  EXPECT_EQ(UDPPortPool()->NextPort(), 6000);
  ASSERT_NE(TCPPortPool(), nullptr);
  EXPECT_EQ(TCPPortPool()->FirstPort(), 7100);  // as stored, above the last port too
  EXPECT_EQ(TCPPortPool()->LastPort(), 7000);
  EXPECT_EQ(TCPPortPool()->UsedPortCount(), 0);

  // Finalization clears every global that the initialization created.
  FinalizeLibraries(true);
  EXPECT_EQ(SocketThreadScheduler(), nullptr);
  EXPECT_EQ(TCPSocketPool(), nullptr);
  EXPECT_EQ(UDPSocketPool(), nullptr);
  EXPECT_EQ(UDPPortPool(), nullptr);
  EXPECT_EQ(TCPPortPool(), nullptr);
  // An ended thread leaves the task list a moment after its join has returned.
  EXPECT_TRUE(Eventually([&] { return ProcessThreads() <= threadsBefore; })) << ProcessThreads() << " " << threadsBefore;
  TCPIPConfig() = saved;
}

}  // namespace

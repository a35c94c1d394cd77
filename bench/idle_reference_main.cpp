// idle_reference: bench_idle_daemon's yardstick, a process that does nothing but wake as
// the idle daemon wakes. One thread stands for the shared timer engine: it sleeps until
// the earliest of its timers falls due and hands each due one to the main thread through
// an eventfd, on which the main thread waits in epoll as the daemon's service thread waits
// in its loop, and which it only reads. Each period after --alone is a thread of its own
// that wakes on it (a thread timer). Runs until killed.
//
// On a virtual machine a wake-up's accounted CPU can grow with the memory the process has
// resident (docs/performance.md gives this machine's figures), so with --like it first maps what
// the process Pid has resident, mapping by mapping: the same files at the same offsets and
// anonymous memory of the same sizes, each touched as far as Pid has it resident. Its
// wake-ups then cost what the daemon's would if they did nothing more.
//
//   idle_reference --posted 1000,5000,20000 --alone 5000 [--like Pid]
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<int> Periods(const char* List) {
  std::vector<int> periods;
  for (const char* p = List; *p;) {
    char* end = nullptr;
    const long ms = std::strtol(p, &end, 10);
    if (end == p || ms <= 0) break;
    periods.push_back(int(ms));
    p = *end == ',' ? end + 1 : end;
  }
  return periods;
}

// Maps what Pid has resident, as the head comment says; answers the kilobytes touched.
size_t MapLike(const std::string& Pid) {
  constexpr size_t kPage = 4096;
  std::ifstream smaps("/proc/" + Pid + "/smaps");
  size_t touched = 0;
  std::string line, path;
  size_t length = 0, offset = 0;
  volatile char sink = 0;
  while (std::getline(smaps, line)) {
    uintptr_t start = 0, end = 0;
    char perms[8] = {};
    unsigned long long fileOffset = 0;
    char name[4096] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s %llx %*s %*s %4095[^\n]", &start, &end, perms, &fileOffset, name) >= 4) {
      length = end - start;
      offset = size_t(fileOffset);
      path = name;
      continue;
    }
    size_t residentKiB = 0;
    if (std::sscanf(line.c_str(), "Rss: %zu kB", &residentKiB) != 1 || residentKiB == 0) continue;
    if (!path.empty() && path[0] == '[' && path != "[heap]" && path != "[stack]") continue;  // vdso, vvar
    const size_t pages = std::min(length, residentKiB * 1024) / kPage;
    const bool file = !path.empty() && path[0] == '/';
    const int fd = file ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (file && fd < 0) continue;
    void* at = file ? mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, off_t(offset))
                    : mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fd >= 0) close(fd);
    if (at == MAP_FAILED) continue;
    // Small pages as the daemon's mappings have them, not one huge page for 512.
    if (!file) madvise(at, length, MADV_NOHUGEPAGE);
    char* bytes = static_cast<char*>(at);
    for (size_t page = 0; page < pages; ++page) {
      if (file) {
        sink = sink + bytes[page * kPage];
      } else {
        bytes[page * kPage] = 1;
      }
    }
    touched += pages * kPage / 1024;
  }
  return touched;
}

// A timed wait on a condition variable nobody signals, each thread its own: the daemon's
// threads sleep so.
void SleepUntil(Clock::time_point When) {
  thread_local std::mutex lock;
  thread_local std::condition_variable never;
  std::unique_lock hold(lock);
  while (Clock::now() < When) never.wait_until(hold, When);
}

// Wakes at each due time of Periods and calls Due once per wake-up. Each period runs from
// the wake-up that served it to the next, as a shared timer's runs from post to post, so
// timers that started together drift apart as the daemon's do.
template <class F>
void Tick(const std::vector<int>& Periods, F Due) {
  std::vector<Clock::time_point> next;
  for (int ms : Periods) next.push_back(Clock::now() + std::chrono::milliseconds(ms));
  for (;;) {
    SleepUntil(*std::min_element(next.begin(), next.end()));
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < next.size(); ++i) {
      if (next[i] <= now) next[i] = now + std::chrono::milliseconds(Periods[i]);
    }
    Due();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> posted, alone;
  std::string like;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--posted") == 0) posted = Periods(argv[i + 1]);
    if (std::strcmp(argv[i], "--alone") == 0) alone = Periods(argv[i + 1]);
    if (std::strcmp(argv[i], "--like") == 0) like = argv[i + 1];
  }
  if (posted.empty()) {
    std::fprintf(stderr, "usage: idle_reference --posted MS[,MS...] [--alone MS[,MS...]] [--like Pid]\n");
    return 2;
  }
  if (!like.empty()) std::fprintf(stderr, "mapped like %s: %zu KiB resident\n", like.c_str(), MapLike(like));
  for (int ms : alone) std::thread([ms] { Tick({ms}, [] {}); }).detach();

  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), poller = epoll_create1(EPOLL_CLOEXEC);
  epoll_event watched{};
  watched.events = EPOLLIN;
  epoll_ctl(poller, EPOLL_CTL_ADD, wake, &watched);
  std::thread([&] {
    Tick(posted, [&] {
      const uint64_t one = 1;
      (void)!write(wake, &one, sizeof one);
    });
  }).detach();
  for (;;) {
    epoll_event event;
    if (epoll_wait(poller, &event, 1, -1) != 1) continue;
    uint64_t count;
    (void)!read(wake, &count, sizeof count);
  }
}

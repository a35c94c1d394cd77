// For tests of objects that must not be touched once freed: a base whose objects live on
// pages of their own that are never given back, and that can be neither read nor written
// once the object is freed. A touch then faults at once in every build, not only where
// AddressSanitizer watches the heap (without it, freed memory stays readable, and a stale
// call on it mostly does nothing that a test sees). The fault names what was touched on
// stderr before the usual handler (the sanitizer's report, or the core dump) takes over.
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>

namespace ostravix::testing_support {

namespace freed_memory_guard {

struct Block {
  std::atomic<uintptr_t> from{0};
  std::atomic<uintptr_t> to{0};
};

// The blocks freed so far; the handler reads them, so they are fixed and lock-free.
inline Block gFreed[256];
inline std::atomic<size_t> gFreedCount{0};
inline struct sigaction gPrevious{};

inline size_t Rounded(size_t Size) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (Size + page - 1) / page * page;
}

inline void OnFault(int Signal, siginfo_t* Info, void*) {
  const auto at = reinterpret_cast<uintptr_t>(Info->si_addr);
  const size_t count = std::min(gFreedCount.load(), std::size(gFreed));
  for (size_t i = 0; i < count; ++i) {
    if (at >= gFreed[i].from && at < gFreed[i].to) {
      static const char kText[] = "a freed object was touched\n";
      (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
      break;
    }
  }
  // Returning faults again, under the handler there was before.
  sigaction(Signal, &gPrevious, nullptr);
}

inline void InstallOnce() {
  static const bool installed = [] {
    struct sigaction action{};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &gPrevious);
    return true;
  }();
  (void)installed;
}

}  // namespace freed_memory_guard

template <class T>
class FaultsWhenTouchedAfterFree : public T {
public:
  using T::T;

  static void* operator new(size_t Size) {
    freed_memory_guard::InstallOnce();
    void* memory = mmap(nullptr, freed_memory_guard::Rounded(Size), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    return memory;
  }
  // Sized: a virtual destructor passes the size of the object made.
  static void operator delete(void* Memory, size_t Size) {
    const size_t length = freed_memory_guard::Rounded(Size);
    const size_t i = freed_memory_guard::gFreedCount.fetch_add(1);
    if (i < std::size(freed_memory_guard::gFreed)) {
      freed_memory_guard::gFreed[i].from = reinterpret_cast<uintptr_t>(Memory);
      freed_memory_guard::gFreed[i].to = reinterpret_cast<uintptr_t>(Memory) + length;
    }
    mprotect(Memory, length, PROT_NONE);
  }
};

}  // namespace ostravix::testing_support

/*
 * Maps thread names, priorities and processor binding onto pthread and Linux system calls. Names
 * are shortened to the kernel's limit before they are set, and priorities become nice values
 * relative to a given base.
 */
#include "platform/os_thread.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace ostravix {
namespace {

constexpr size_t kMaxThreadNameBytes = 15;
constexpr int kMinNice = -20;
constexpr int kMaxNice = 19;

// The longest prefix of text, at most limit bytes, that does not split a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // The cut backs up over continuation bytes (10xxxxxx) to land before a lead byte; text[cut]
  // exists because text is longer than limit.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// " #12" at the end of a pool thread's name, or empty.
std::string_view NumberSuffix(std::string_view name) {
  // Walks back over trailing digits, then needs at least one digit preceded by " #"; for "Encoder
  // worker #12" it returns " #12".
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  if (i == name.size() || i < 2 || name[i - 1] != '#' || name[i - 2] != ' ') return {};
  return name.substr(i - 2);
}

}  // namespace

std::string ShortenThreadName(std::string_view name) {
  if (name.size() <= kMaxThreadNameBytes) return std::string(name);
  const std::string_view suffix = NumberSuffix(name);
  if (suffix.empty() || suffix.size() >= kMaxThreadNameBytes) {
    return std::string(Utf8Prefix(name, kMaxThreadNameBytes));
  }
  // Example: "Encoder worker #12" is 18 bytes; the stem "Encoder worker" is cut to 15 - 4 = 11
  // bytes, "Encoder wor", giving the 15-byte "Encoder wor #12". Trailing spaces of the stem are
  // dropped so only the suffix's space remains.
  std::string_view stem = name.substr(0, name.size() - suffix.size());
  stem = Utf8Prefix(stem, kMaxThreadNameBytes - suffix.size());
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return std::string(stem) + std::string(suffix);
}

void SetCurrentThreadName(std::string_view name) {
  pthread_setname_np(pthread_self(), ShortenThreadName(name).c_str());
}

std::string GetCurrentThreadName() {
  // Sized for a 15-byte name plus its terminator; on failure an empty name is returned.
  char buffer[kMaxThreadNameBytes + 1] = {};
  if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
  return buffer;
}

int NiceOffsetOf(TThreadPriority priority) {
  switch (priority) {
    case tpIdle: return 19;
    case tpLowest: return 10;
    case tpLower: return 5;
    case tpNormal: return 0;
    case tpHigher: return -5;
    case tpHighest: return -10;
    case tpTimeCritical: return -20;
  }
  return 0;
}

bool SetThreadPriorityOf(int tid, int baseNice, TThreadPriority priority) {
  // Clamped to the nice range: base 15 with tpIdle gives 34, which is set as 19.
  const int nice = std::clamp(baseNice + NiceOffsetOf(priority), kMinNice, kMaxNice);
  // On Linux PRIO_PROCESS with a kernel thread id sets that one thread's nice value.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

int CurrentThreadKernelId() { return static_cast<int>(syscall(SYS_gettid)); }

int CurrentThreadNice() {
  // getpriority can legitimately return -1, so errno is cleared first to tell an error from that
  // value; an error reads as 0.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadKernelId()));
  return errno == 0 ? nice : 0;
}

bool SetCurrentThreadAffinity(int processor) {
  if (processor < 0) return true;
  // A processor at or past CPU_SETSIZE cannot be put in a cpu_set_t, so it fails without a call.
  if (processor >= CPU_SETSIZE) return false;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

}  // namespace ostravix

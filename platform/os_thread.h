// The operating-system side of a thread: its name as tools show it, its priority and its
// processor binding. Linux stands in for the original platform's thread calls here.
#pragma once

#include <string>
#include <string_view>

namespace ostravix {

// The original platform's relative thread priorities; the ordinal travels in settings
// (normal is 3).
enum TThreadPriority : int {
  tpIdle = 0,
  tpLowest = 1,
  tpLower = 2,
  tpNormal = 3,
  tpHigher = 4,
  tpHighest = 5,
  tpTimeCritical = 6,
};

// Linux keeps at most 15 bytes of a thread's name. Longer names are cut on a UTF-8
// boundary; a trailing " #<number>" is kept, so the threads of one pool stay apart in top.
std::string ShortenThreadName(std::string_view name);

// Names the calling thread (shortened as above). Failures are ignored.
void SetCurrentThreadName(std::string_view name);
std::string GetCurrentThreadName();

// The nice value offset that stands for a priority, relative to the thread's inherited
// nice value: tpNormal keeps it, higher priorities lower it.
int NiceOffsetOf(TThreadPriority priority);

// Applies a priority to the thread with the given kernel id, relative to baseNice. Raising
// a priority needs privileges the server may lack: then the thread keeps its nice value.
// Returns whether the value was applied.
bool SetThreadPriorityOf(int tid, int baseNice, TThreadPriority priority);

// The calling thread's kernel id and its current nice value.
int CurrentThreadKernelId();
int CurrentThreadNice();

// Binds the calling thread to one processor; a negative number leaves it unbound.
bool SetCurrentThreadAffinity(int processor);

}  // namespace ostravix

// The process memory manager. glibc's malloc stands in for the original's; left at its
// defaults it returns freed heap tops to the kernel and maps every block over 128 KiB
// afresh, so each video frame would pay for fresh pages. The server (and the benchmarks,
// which measure the server's paths) keep freed memory for reuse instead, and give it back
// when a client's sessions go (TrimProcessMemory), since the next client may never come.
#pragma once

namespace ostravix {

// Call once, first thing in main.
void ConfigureProcessMemoryManager();

// Gives the free memory of every heap (the threads' too) back to the system, keeping what
// is in use. Costs about a millisecond per MiB given back, and each heap is locked while
// its own memory goes: not for the road of a frame.
void TrimProcessMemory();

// TrimProcessMemory on a thread of its own ("Memory trim"), so the caller is not held
// while the pages go back; only an allocation from the heap being trimmed at that moment
// waits. Requests made while a trim runs are served by one more trim after it.
void TrimProcessMemoryInBackground();

}  // namespace ostravix

// The process memory manager. glibc's malloc stands in for the original's; left at its
// defaults it returns freed heap tops to the kernel and maps every block over 128 KiB
// afresh, so each video frame would pay for fresh pages. The server (and the benchmarks,
// which measure the server's paths) keep freed memory for reuse instead.
#pragma once

namespace ostravix {

// Call once, first thing in main.
void ConfigureProcessMemoryManager();

}  // namespace ostravix

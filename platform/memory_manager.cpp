#include "platform/memory_manager.h"

#include <malloc.h>

namespace ostravix {

void ConfigureProcessMemoryManager() {
  // Frames up to a few MiB come from the heap and stay there for the next frame.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

}  // namespace ostravix

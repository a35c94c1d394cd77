// Test helper: the process's command registry, empty for the scope and dropped at its end
// whatever the test did, so tests sharing a process do not see each other's classes.
#pragma once

#include "core/protocol/command_mapping.h"

namespace ostravix {

struct ScopedCommandRegistry {
  ScopedCommandRegistry() { FreeCommandMapping(); }
  ~ScopedCommandRegistry() { FreeCommandMapping(); }
  ScopedCommandRegistry(const ScopedCommandRegistry&) = delete;
  ScopedCommandRegistry& operator=(const ScopedCommandRegistry&) = delete;
};

}  // namespace ostravix

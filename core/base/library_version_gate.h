// Version gates of outside libraries. A library that exports GetMajorVersion and
// GetMinorVersion (int32 (*)(void)) passes when the major number equals the required one
// and the minor number reaches the minimum. A library that fails is unloaded at once and
// its handle cleared, so the feature it serves is simply absent; nothing is reported.
#pragma once

#include <cstdint>

#include "platform/dynamic_library.h"

namespace ostravix {

using TGetVersionProc = int32_t (*)();

// The library must export both functions and pass. A library that exports
// GetMajorVersion without GetMinorVersion cannot show its minor number, so it fails.
// Returns whether the library stays loaded (false for a null handle).
bool RequireLibraryVersion(HMODULE& Handle, int32_t Major, int32_t MinMinor);

// Only a library that exports GetMajorVersion is gated; one without it stays loaded.
bool CheckOptionalLibraryVersion(HMODULE& Handle, int32_t Major, int32_t MinMinor);

}  // namespace ostravix

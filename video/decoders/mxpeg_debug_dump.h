// The diagnostic copy of the last MxPEG frame whose marker structure could not be
// followed: the file "MxPEGDebug" in the process's current directory (under systemd, the
// unit's state directory).
#pragma once

#include <cstdint>

namespace ostravix {

inline constexpr const char* kMxPEGDebugFileName = "MxPEGDebug";

// Replaces "MxPEGDebug" with Data[0..Len). The bytes go to a new private file (mode 0600,
// created exclusively) that is then renamed over the name: only one dump exists at a time,
// and a link planted under the name is replaced, never followed. False, with no temporary
// file left behind, when the dump cannot be written.
bool WriteMxPEGDebugDump(const uint8_t* Data, int32_t Len);

}  // namespace ostravix

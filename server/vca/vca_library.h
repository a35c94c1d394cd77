// The binding of the VCA analytics SDK "VCA5Lib.dll" (on Linux libVCA5Lib.so in the program
// folder; ours is a stand-in, outside/vca5.h). Bound once when the server object is
// created; it stays loaded until the process ends, as every outside library does.
//
// The library is kept only when VCA5GetEngineInfo, VCA5GetLastErrorCode, VCA5Init,
// VCA5Open, VCA5Process and VCA5Control resolve (VCA5Close may be missing) and
// VCA5Init(VCA5_VERSION) answers True. Without it every VCA session is refused.
#pragma once

#include "outside/vca5.h"
#include "video/libraries/library_binding.h"

namespace ostravix {

#define QRV_VCA5_ENTRIES(X)                     \
  X(TOutsideProc, VCA5GetEngineInfo)            \
  X(TOutsideProc, VCA5GetLastErrorCode)         \
  X(TVCA5Init, VCA5Init)                        \
  X(TVCA5Open, VCA5Open)                        \
  X(TVCA5Process, VCA5Process)                  \
  X(TVCA5Control, VCA5Control)                  \
  X(TVCA5Close, VCA5Close)

struct TVCA5Entries {
  QRV_ENTRY_LIST(QRV_VCA5_ENTRIES)
};
using TVCALibrary = TLibraryBinding<TVCA5Entries>;

extern const TLibrarySpec<TVCA5Entries> kVCA5Spec;

TVCALibrary& VCALibrary();
// Loads and checks the library unless it is loaded already. Never raises.
void LoadVCALibrary();
bool VCALibraryLoaded();

}  // namespace ostravix

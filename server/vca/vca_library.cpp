/*
 * Binds the VCA SDK library once per process, through a spec that holds its file name and an
 * acceptance check. A load is skipped when the library is already loaded.
 */
#include "server/vca/vca_library.h"

namespace ostravix {
namespace {

bool AcceptVCALibrary(const TVCA5Entries& entries) {
  // The && chain checks every required entry before VCA5Init is called. VCA5Close is not checked.
  return entries.VCA5GetEngineInfo && entries.VCA5GetLastErrorCode && entries.VCA5Init && entries.VCA5Open &&
         entries.VCA5Process && entries.VCA5Control && entries.VCA5Init(VCA5_VERSION) != 0;
}

}  // namespace

constexpr TLibrarySpec<TVCA5Entries> kVCA5Spec{.FileName = "VCA5Lib.dll", .Accept = AcceptVCALibrary};

TVCALibrary& VCALibrary() { return ProcessBinding<kVCA5Spec>(); }

void LoadVCALibrary() {
  if (!VCALibraryLoaded()) VCALibrary().Load();
}

bool VCALibraryLoaded() { return VCALibrary().Loaded(); }

}  // namespace ostravix

/*
 * Looks up the two exported version functions by name and unloads any library that fails the
 * check. The two public gates differ only in whether a missing GetMajorVersion fails or passes.
 */
#include "core/base/library_version_gate.h"

#include "core/base/module_info.h"

namespace ostravix {
namespace {

TGetVersionProc VersionProc(HMODULE handle, const char* name) {
  return reinterpret_cast<TGetVersionProc>(GetProcAddress(handle, name));
}

bool Passes(HMODULE handle, int32_t major, int32_t minMinor) {
  const TGetVersionProc getMajor = VersionProc(handle, "GetMajorVersion");
  const TGetVersionProc getMinor = VersionProc(handle, "GetMinorVersion");
  // Both pointers must be non-null before either is called. With major 3 and minimum minor 2,
  // versions 3.2 and 3.5 pass, while 3.1 and 4.0 fail.
  return getMajor && getMinor && getMajor() == major && getMinor() >= minMinor;
}

bool KeepOrFree(HMODULE& handle, bool passes) {
  if (passes) return true;
  FreeLibraryAndNil(handle);
  handle = nullptr;  // the library counts as absent even when the unload failed
  return false;
}

}  // namespace

bool RequireLibraryVersion(HMODULE& Handle, int32_t Major, int32_t MinMinor) {
  if (!Handle) return false;
  return KeepOrFree(Handle, Passes(Handle, Major, MinMinor));
}

bool CheckOptionalLibraryVersion(HMODULE& Handle, int32_t Major, int32_t MinMinor) {
  if (!Handle) return false;
  if (!VersionProc(Handle, "GetMajorVersion")) return true;
  return KeepOrFree(Handle, Passes(Handle, Major, MinMinor));
}

}  // namespace ostravix

/*
 * Wraps dlopen, dlsym and dlclose, turning away null handles and empty names before the loader
 * sees them; SharedLibraryFileName maps a name ending in .dll, in any case, to lib<stem>.so.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace ostravix {

std::string SharedLibraryFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".dll";
  // A name no longer than ".dll" stays as it is, so a rewritten stem is never empty.
  if (name.size() <= kSuffix.size()) return std::string(name);
  const std::string_view tail = name.substr(name.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
    if (c != kSuffix[i]) return std::string(name);
  }
  return "lib" + std::string(name.substr(0, name.size() - kSuffix.size())) + ".so";
}

HMODULE OpenSharedLibrary(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool CloseSharedLibrary(HMODULE handle) { return handle && dlclose(handle) == 0; }

void* GetProcAddress(HMODULE handle, const char* name) {
  if (!handle || !name) return nullptr;
  return dlsym(handle, name);
}

bool IsSharedLibraryLoaded(const std::string& path) {
  // RTLD_NOLOAD yields a handle only for a library already mapped, and that handle counts as a
  // reference, hence the dlclose.
  HMODULE handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

}  // namespace ostravix

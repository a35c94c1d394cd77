/*
 * Finds the running executable through /proc/self/exe and takes its folder once. A library is
 * loaded first under that folder, then by its bare name through the system loader.
 */
#include "core/base/module_info.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>

namespace ostravix {

String GetModuleFileNameStr() {
  char path[PATH_MAX] = {};
  // One byte is kept free and the text is built from the returned length, since readlink writes no
  // terminating zero.
  const ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
  return len > 0 ? String(path, static_cast<size_t>(len)) : String();
}

String ExtractFileFolder(const String& FileName) {
  const size_t slash = FileName.rfind('/');
  return slash == String::npos ? String() : FileName.substr(0, slash + 1);
}

String GetApplicationFolder() {
  // The executable does not move while it runs.
  static const String folder = ExtractFileFolder(GetModuleFileNameStr());
  return folder;
}

HMODULE LoadLibraryFromAppFolder(const String& Name) {
  String relative = Name;
  // Backslashes become slashes so a Windows-style relative name splits into folder and file the
  // same way.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const String folder = ExtractFileFolder(relative);
  const String file = SharedLibraryFileName(relative.substr(folder.size()));
  if (file.empty()) return nullptr;
  const String appFolder = GetApplicationFolder();
  if (!appFolder.empty()) {
    if (HMODULE handle = OpenSharedLibrary(appFolder + folder + file)) return handle;
  }
  // A bare file name: the system's search path, which never means the current directory.
  return OpenSharedLibrary(file);
}

bool FreeLibraryAndNil(HMODULE& Handle) {
  if (!CloseSharedLibrary(Handle)) return false;
  Handle = nullptr;
  return true;
}

}  // namespace ostravix

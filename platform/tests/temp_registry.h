// A private registry for one test: both hives in a fresh temporary folder (through
// OSTRAVIX_REGISTRY_DIR), removed again afterwards together with any read-only marks.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry.h"

namespace ostravix {

class TempRegistry {
public:
  TempRegistry() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostravix-registry-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    setenv("OSTRAVIX_REGISTRY_DIR", dir_.c_str(), 1);
  }
  ~TempRegistry() {
    SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, false);
    SetHiveReadOnlyForTesting(HKEY_CURRENT_USER, false);
    unsetenv("OSTRAVIX_REGISTRY_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

  const std::string& Dir() const { return dir_; }

  // The hive file's bytes; empty when it does not exist.
  static std::string FileText(HKEY hive) {
    std::ifstream in(RegistryHivePath(hive), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Saved as an editor that writes a new file and renames it does: a new file is noticed
  // at once, however coarse the file system's clock.
  static void SetFileText(HKEY hive, const std::string& text) {
    const std::string path = RegistryHivePath(hive);
    std::ofstream(path + ".edit", std::ios::binary | std::ios::trunc) << text;
    std::filesystem::rename(path + ".edit", path);
  }

private:
  std::string dir_;
};

}  // namespace ostravix

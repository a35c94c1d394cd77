// The decoder switches of a benchmark come from a registry of its own, not the machine's.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace ostravix::bench {

// Points OSTRAVIX_REGISTRY_DIR at a new temporary folder, once per process.
inline void UsePrivateRegistry() {
  static const bool done = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "ostravix-bench-XXXXXX").string();
    if (mkdtemp(dir.data())) setenv("OSTRAVIX_REGISTRY_DIR", dir.c_str(), 1);
    return true;
  }();
  (void)done;
}

}  // namespace ostravix::bench

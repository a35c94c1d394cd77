// A program folder of a test's own for a daemon with a TLS port: the build's program
// folder (the program, the libraries and data files it loads) linked in beside
// certificate files made on the fly, since the program reads its TLS files from its own
// folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/base/module_info.h"
#include "core/tests/tls_test_support.h"

namespace ostravix::testing_support {

class TlsProgramFolder {
public:
  explicit TlsProgramFolder(const TestPki& Pki)
      : folder_(std::filesystem::current_path() / ("tls_program_" + std::to_string(getpid()))) {
    namespace fs = std::filesystem;
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const fs::path built = GetApplicationFolder();
    // The program's own folder is where its executable is, so it is linked, not pointed to.
    std::error_code ec;
    fs::create_hard_link(built / "ostravix", folder_ / "ostravix", ec);
    if (ec) fs::copy_file(built / "ostravix", folder_ / "ostravix");
    for (const auto& entry : fs::directory_iterator(built)) {
      if (entry.path().filename() != "ostravix") fs::create_symlink(entry.path(), folder_ / entry.path().filename());
    }
    for (const char* name : {"SSLCert", "SSLKey", "SSLRootCert"}) fs::copy_file(Pki.Path(name), folder_ / name);
  }
  ~TlsProgramFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  TlsProgramFolder(const TlsProgramFolder&) = delete;
  TlsProgramFolder& operator=(const TlsProgramFolder&) = delete;

  std::string Path() const { return folder_.string(); }

private:
  std::filesystem::path folder_;
};

}  // namespace ostravix::testing_support

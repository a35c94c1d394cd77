#include "tools/peer/peer_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ostravix::peer {

bool ReadPeerFile(const std::string& Path, const std::string& What, std::string& Text, std::string& Error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(Path.c_str(), "rb"), &std::fclose);
  int reason = errno;
  if (file) {
    std::string text;
    char block[65536];
    size_t n = 0;
    errno = 0;
    while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) text.append(block, n);
    // A folder opens, and fails at its first read.
    if (!std::ferror(file.get())) {
      Text = std::move(text);
      return true;
    }
    reason = errno != 0 ? errno : EIO;
  }
  Error = "cannot read " + What + ": " + std::strerror(reason);
  return false;
}

}  // namespace ostravix::peer

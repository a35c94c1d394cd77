#include "tools/peer/peer_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ostravix::peer {

bool ReadPeerFile(const std::string& Path, const std::string& What, std::string& Text, std::string& Error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(Path.c_str(), "rb"), &std::fclose);
  int reason = errno;
  if (file) {
    const std::string tooLarge =
        "cannot read " + What + ": larger than " + std::to_string(kMaxPeerFileBytes >> 20) + " MiB";
    // A regular file is judged by its size before a byte is read; a device or a pipe by
    // what it gives, never more than the limit and one byte.
    struct stat info {};
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) > kMaxPeerFileBytes) {
      Error = tooLarge;
      return false;
    }
    std::string text;
    char block[65536];
    size_t n = 0;
    errno = 0;
    while (text.size() <= kMaxPeerFileBytes && (n = std::fread(block, 1, sizeof block, file.get())) > 0) {
      text.append(block, n);
    }
    if (text.size() > kMaxPeerFileBytes) {
      Error = tooLarge;
      return false;
    }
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

/*
 * Writes the MxPEG dump to a temporary file beside the target and renames it over the name,
 * removing the temporary on any failure.
 */
#include "video/decoders/mxpeg_debug_dump.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace ostravix {
namespace {

// Loops over short writes and retries on EINTR; a write of 0 bytes counts as failure so the loop
// cannot spin.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

bool WriteMxPEGDebugDump(const uint8_t* Data, int32_t Len) {
  if (Data == nullptr || Len < 0) return false;
  std::string temporary = std::string(kMxPEGDebugFileName) + ".XXXXXX";
  // mkstemp creates the file exclusively, readable by the owner only.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = WriteAll(fd, Data, size_t(Len));
  // close runs even after a failed write so the descriptor is released; either failure fails the
  // dump.
  written = close(fd) == 0 && written;
  if (written && std::rename(temporary.c_str(), kMxPEGDebugFileName) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace ostravix

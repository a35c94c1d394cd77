/*
 * Wraps the POSIX open, unlink and stat calls, turning each result into a Boolean.
 */
#include "core/base/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostravix {

bool CreateEmptyFile(const String& FileName) {
  // O_CLOEXEC keeps the descriptor out of any child process started before close; the process
  // umask narrows mode 0666.
  const int fd = open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool DeleteFile(const String& FileName) { return unlink(FileName.c_str()) == 0; }

bool FileExists(const String& FileName) {
  struct stat info {};
  return stat(FileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace ostravix

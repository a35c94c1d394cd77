// Small file operations shared by several modules. Each answers a Boolean and raises
// nothing.
#pragma once

#include "core/base/types.h"

namespace ostravix {

// Creates the file (truncating an existing one) and closes it at once.
bool CreateEmptyFile(const String& FileName);
bool DeleteFile(const String& FileName);
// True for an existing file that is not a folder; symbolic links are followed.
bool FileExists(const String& FileName);

}  // namespace ostravix

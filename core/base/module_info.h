// The program folder and the outside-library loader.
//
// An outside library is looked for in the program folder (the folder of the running
// executable) or a subfolder named with it, then by the system's search path. The current
// directory is never searched and never changed: a library finds the libraries beside it
// through its RUNPATH ($ORIGIN), and its own files through its own location.
#pragma once

#include "core/base/types.h"
#include "platform/dynamic_library.h"

namespace ostravix {

// The full file name of the running executable.
String GetModuleFileNameStr();
// Its folder, always ending in '/'.
String GetApplicationFolder();
// The folder part of a file name, ending in '/' ("/srv/ostravix" -> "/srv/", "/x" -> "/");
// empty when the name has no folder.
String ExtractFileFolder(const String& FileName);

// Name is a file name, optionally after a folder relative to the program folder; '\' and
// '/' both separate folders ("Fisheye\32bit\QRV32DewarpACTi1.dll"). "X.dll" stands for
// libX.so. Loads <program folder>/<folder>/libX.so, else libX.so by the system's search
// path. Returns nullptr when neither loads; nothing is reported.
HMODULE LoadLibraryFromAppFolder(const String& Name);

// Unloads the library; on success sets Handle to nullptr. Returns whether it succeeded.
bool FreeLibraryAndNil(HMODULE& Handle);

}  // namespace ostravix

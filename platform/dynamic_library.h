// Loading shared libraries in place of the original platform's module loading.
//
// A library that the system names "X.dll" is the file libX.so on Linux; other names are
// taken as they are. Libraries are loaded with every symbol resolved at once (a library
// with a missing dependency fails to load, as it would have there) and kept local.
#pragma once

#include <string>
#include <string_view>

namespace ostravix {

using HMODULE = void*;

// "QRV32CodecH264.dll" -> "libQRV32CodecH264.so" (the suffix compared without case).
std::string SharedLibraryFileName(std::string_view name);

// dlopen of a path (with a slash) or of a bare file name (the system's search path).
HMODULE OpenSharedLibrary(const std::string& fileName);
bool CloseSharedLibrary(HMODULE handle);
// nullptr for a null handle or a name the library does not export.
void* GetProcAddress(HMODULE handle, const char* name);

// Whether the library at this path is mapped in the process now.
bool IsSharedLibraryLoaded(const std::string& path);

}  // namespace ostravix

/*
 * Binds NVML by soname through the system search path with no version gate. CanInitialize frees
 * the library unless both nvmlInit and nvmlShutdown were found.
 */
#include "video/libraries/nvml_library.h"

namespace ostravix {
namespace {

bool CanInitialize(const TNVMLEntries& entries) { return entries.nvmlInit && entries.nvmlShutdown; }

}  // namespace

constexpr TLibrarySpec<TNVMLEntries> kNVMLSpec{
    .FileName = "libnvidia-ml.so.1", .SystemLibrary = true, .Accept = CanInitialize};

TNVMLLibrary& NVMLLibrary() { return ProcessBinding<kNVMLSpec>(); }
bool NVMLLoaded() { return NVMLLibrary().Loaded(); }

}  // namespace ostravix

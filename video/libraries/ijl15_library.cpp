/*
 * Defines the IJL 1.5 spec, which runs SetIJLUseCPU before binding, plus its process-wide accessor
 * and load test.
 */
#include "video/libraries/ijl15_library.h"

#include "video/libraries/ijl_use_cpu.h"

namespace ostravix {

constexpr TLibrarySpec<TIJL15Entries> kIJL15Spec{.FileName = "IJL15fix.dll", .BeforeBind = SetIJLUseCPU};

TIJL15Library& IJL15Library() { return ProcessBinding<kIJL15Spec>(); }
bool IJL15Loaded() { return IJL15Library().Loaded(); }

}  // namespace ostravix

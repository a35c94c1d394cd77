// The Intel JPEG library's processor setting: a registry value telling the library which
// code path the processor can run, written right after the library has loaded.
#pragma once

#include <cstdint>

#include "core/base/types.h"

namespace ostravix {

// Feature flags of the processor description.
enum TCPUFeature : uint32_t {
  cfCX8 = 1,         // leaf 1 EDX bit 8
  cfCMOV = 2,        // leaf 1 EDX bit 15
  cfMMX = 4,         // leaf 1 EDX bit 23
  cfMMXExt = 8,      // leaf 80000001h EDX bit 22
  cfSSE = 16,        // leaf 1 EDX bit 25
  cfSSE2 = 32,       // leaf 1 EDX bit 26
  cf3DNow = 64,      // leaf 80000001h EDX bit 31
  cf3DNowExt = 128,  // leaf 80000001h EDX bit 30
};

struct TCPUDescription {
  String Vendor;  // the 12 characters of leaf 0 ("GenuineIntel")
  int Family = 0;
  int Model = 0;
  uint32_t Features = 0;  // TCPUFeature flags
  int ProcessorCount = 1;
};

// The description of this machine's processor; vendor, family, model and features stay
// empty where the processor identification instruction does not exist.
TCPUDescription DetectCPU();

// The value for the description: Intel family 5 gives 1, Intel family 6 gives 2 below
// model 2 and 4 from it; then MMX raises a value below 3 to 3, SSE makes it 5 and SSE2 6.
int32_t IJLUseCPUValue(const TCPUDescription& cpu);

constexpr const char* kIJLSettingsKey = "SOFTWARE\\Intel Corporation\\PLSuite\\IJLib";
constexpr const char* kIJLUseCPUValueName = "USECPU";

// Writes the value for this machine under HKEY_LOCAL_MACHINE; failures are ignored.
void SetIJLUseCPU();

}  // namespace ostravix

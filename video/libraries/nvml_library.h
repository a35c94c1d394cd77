// The NVIDIA Management Library, for the GPU load when choosing GPU decoders. On Linux it
// is the driver's libnvidia-ml.so.1, loaded by that soname through the system's search
// path. No gate and no call at load time; it stays loaded only with nvmlInit and
// nvmlShutdown.
#pragma once

#include <cstdint>

#include "video/libraries/library_binding.h"

namespace ostravix {

// The library's published records and calls (0 is success).
struct TNVMLUtilization {
  uint32_t GPU = 0;     // percent
  uint32_t Memory = 0;  // percent
};
struct TNVMLMemory {
  uint64_t Total = 0;
  uint64_t Free = 0;
  uint64_t Used = 0;
};
using TNVMLDevice = void*;
using TNVMLStatusProc = int32_t (*)();
using TNVMLDeviceGetCount = int32_t (*)(uint32_t* count);
using TNVMLDeviceGetHandleByIndex = int32_t (*)(uint32_t index, TNVMLDevice* device);
using TNVMLDeviceGetUtilizationRates = int32_t (*)(TNVMLDevice device, TNVMLUtilization* utilization);
using TNVMLDeviceGetMemoryInfo = int32_t (*)(TNVMLDevice device, TNVMLMemory* memory);
using TNVMLDeviceGetDecoderUtilization = int32_t (*)(TNVMLDevice device, uint32_t* utilization,
                                                     uint32_t* samplingPeriodUs);

#define QRV_NVML_ENTRIES(X)                                                \
  X(TNVMLStatusProc, nvmlInit)                                             \
  X(TNVMLStatusProc, nvmlShutdown)                                         \
  X(TNVMLDeviceGetCount, nvmlDeviceGetCount)                               \
  X(TNVMLDeviceGetHandleByIndex, nvmlDeviceGetHandleByIndex)               \
  X(TNVMLDeviceGetUtilizationRates, nvmlDeviceGetUtilizationRates)         \
  X(TNVMLDeviceGetMemoryInfo, nvmlDeviceGetMemoryInfo)                     \
  X(TOutsideProc, nvmlDeviceGetTemperature)                                \
  X(TOutsideProc, nvmlDeviceGetClockInfo)                                  \
  X(TOutsideProc, nvmlDeviceGetFanSpeed)                                   \
  X(TNVMLDeviceGetDecoderUtilization, nvmlDeviceGetDecoderUtilization)

struct TNVMLEntries {
  QRV_ENTRY_LIST(QRV_NVML_ENTRIES)
};
using TNVMLLibrary = TLibraryBinding<TNVMLEntries>;

extern const TLibrarySpec<TNVMLEntries> kNVMLSpec;

TNVMLLibrary& NVMLLibrary();
bool NVMLLoaded();

}  // namespace ostravix

/*
 * Wraps the NVML procedures: the constructor initializes the library and counts GPUs once,
 * GetUsage reads each GPU's utilization, memory and decoder load through ReadGPU, and the
 * destructor shuts down only what was initialized.
 */
#include "video/decoders/nvml_query.h"

#include <cmath>

namespace ostravix {

TNVMLQuery::TNVMLQuery() : TNVMLQuery(NVMLLibrary().Procs(), NVMLLoaded()) {}

TNVMLQuery::TNVMLQuery(const TNVMLEntries& Procs, bool Loaded) : procs_(Procs) {
  if (!Loaded || !procs_.nvmlInit || !procs_.nvmlShutdown || procs_.nvmlInit() != 0) return;
  // A failed count shuts the library down here, because FInitialized stays false and the
  // destructor will not.
  if (!procs_.nvmlDeviceGetCount || procs_.nvmlDeviceGetCount(&FGPUCount) != 0) {
    FGPUCount = 0;
    procs_.nvmlShutdown();
    return;
  }
  FInitialized = true;
}

TNVMLQuery::~TNVMLQuery() {
  if (FInitialized) procs_.nvmlShutdown();
}

// E.g. 3 of 8 is 37.5, giving 38; 1 of 8 is 12.5, giving 12.
int32_t MemoryUsagePercent(uint64_t Used, uint64_t Total) {
  if (Total == 0) return 100;
  // The default rounding mode: to nearest, halves to even.
  return int32_t(std::nearbyint(double(Used * 100) / double(Total)));
}

bool TNVMLQuery::ReadGPU(uint32_t Index, TNVMLUsageData& Usage) const {
  if (!procs_.nvmlDeviceGetHandleByIndex || !procs_.nvmlDeviceGetUtilizationRates ||
      !procs_.nvmlDeviceGetMemoryInfo || !procs_.nvmlDeviceGetDecoderUtilization) {
    return false;
  }
  TNVMLDevice device = nullptr;
  TNVMLUtilization utilization;
  TNVMLMemory memory;
  uint32_t decoder = 0, samplingPeriod = 0;
  // The calls run in order and the first non-zero status stops the read, leaving Usage untouched.
  if (procs_.nvmlDeviceGetHandleByIndex(Index, &device) != 0 ||
      procs_.nvmlDeviceGetUtilizationRates(device, &utilization) != 0 ||
      procs_.nvmlDeviceGetMemoryInfo(device, &memory) != 0 ||
      procs_.nvmlDeviceGetDecoderUtilization(device, &decoder, &samplingPeriod) != 0) {
    return false;
  }
  Usage.ProcessorUsage = int32_t(utilization.GPU);
  Usage.TotalMemory = int64_t(memory.Total);
  Usage.FreeMemory = int64_t(memory.Free);
  Usage.UsedMemory = int64_t(memory.Used);
  Usage.MemoryUsage = MemoryUsagePercent(memory.Used, memory.Total);
  Usage.DecoderUsage = int32_t(decoder);
  return true;
}

TNVMLQueryResult TNVMLQuery::GetUsage(TNVMLData& Data) {
  if (!FInitialized) return qrErrorOpeningLibrary;
  if (FGPUCount == 0) return qrErrorNoNVidiaGPUFound;
  // Every entry is reset before reading, so values from an earlier call never survive.
  Data.GPUs.assign(FGPUCount, TNVMLUsageData());
  for (uint32_t i = 0; i < FGPUCount; ++i) {
    if (!ReadGPU(i, Data.GPUs[i])) return qrErrorUnknown;
  }
  return qrOK;
}

}  // namespace ostravix

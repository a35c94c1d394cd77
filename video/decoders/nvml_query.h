// TNVMLQuery: the load of each NVIDIA GPU (processor, memory, video decoder) through the
// NVIDIA Management Library, for the GPU decoders' manager.
#pragma once

#include <cstdint>
#include <vector>

#include "video/libraries/nvml_library.h"

namespace ostravix {

struct TNVMLUsageData {
  int32_t ProcessorUsage = 0;  // percent
  int32_t MemoryUsage = 0;     // percent
  int32_t DecoderUsage = 0;    // percent
  int64_t TotalMemory = 0;     // bytes
  int64_t FreeMemory = 0;
  int64_t UsedMemory = 0;
};

struct TNVMLData {
  std::vector<TNVMLUsageData> GPUs;  // in index order
};

enum TNVMLQueryResult { qrOK, qrErrorOpeningLibrary, qrErrorNoNVidiaGPUFound, qrErrorUnknown };

// Not locked: its user serializes the calls.
class TNVMLQuery {
public:
  // Over the process's binding.
  TNVMLQuery();
  // Over given procedures (a library that is not loaded: Loaded false). Initializes the
  // library and counts its GPUs.
  TNVMLQuery(const TNVMLEntries& Procs, bool Loaded);
  // Shuts the library down when it was initialized.
  ~TNVMLQuery();
  TNVMLQuery(const TNVMLQuery&) = delete;
  TNVMLQuery& operator=(const TNVMLQuery&) = delete;

  // Fills one entry per GPU. A failing call stops the walk with qrErrorUnknown; the entries
  // filled by then stay.
  TNVMLQueryResult GetUsage(TNVMLData& Data);

private:
  bool ReadGPU(uint32_t Index, TNVMLUsageData& Usage) const;

  TNVMLEntries procs_;
  bool FInitialized = false;
  uint32_t FGPUCount = 0;
};

// Used x 100 / Total rounded to the nearest (halves to even); a GPU that reports no
// memory at all counts as full.
int32_t MemoryUsagePercent(uint64_t Used, uint64_t Total);

}  // namespace ostravix

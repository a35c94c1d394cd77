/*
 * Detects the processor with cpuid where the compiler provides it and turns the result into the
 * JPEG library's USECPU number, which is written to the registry. DetectCPU fills a
 * TCPUDescription, IJLUseCPUValue ranks it, and SetIJLUseCPU joins the two.
 */
#include "video/libraries/ijl_use_cpu.h"

#include <cstring>

#include "core/config/config.h"
#include "core/base/system_info.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define QRV_HAS_CPUID 1
#endif

namespace ostravix {
namespace {

#ifdef QRV_HAS_CPUID
// Maps one bit to a flag: with bit 23 of value set, Bit(value, 23, cfMMX) gives 4, otherwise 0.
uint32_t Bit(uint32_t value, int bit, uint32_t flag) { return (value >> bit) & 1 ? flag : 0; }

void ReadIdentification(TCPUDescription& cpu) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // Without leaf 0, the description keeps its empty defaults.
  if (!__get_cpuid(0, &a, &b, &c, &d)) return;
  char vendor[12];
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  cpu.Vendor.assign(vendor, sizeof vendor);
  if (a >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
    cpu.Family = int((a >> 8) & 15);
    cpu.Model = int((a >> 4) & 15);
    cpu.Features |= Bit(d, 8, cfCX8) | Bit(d, 15, cfCMOV) | Bit(d, 23, cfMMX) | Bit(d, 25, cfSSE) | Bit(d, 26, cfSSE2);
  }
  const unsigned highestExtended = __get_cpuid_max(0x80000000u, nullptr);
  if (highestExtended > 0x80000000u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    cpu.Features |= Bit(d, 22, cfMMXExt) | Bit(d, 31, cf3DNow) | Bit(d, 30, cf3DNowExt);
  }
}
#else
void ReadIdentification(TCPUDescription&) {}
#endif

}  // namespace

TCPUDescription DetectCPU() {
  TCPUDescription cpu;
  ReadIdentification(cpu);
  cpu.ProcessorCount = GetProcessorCount();
  return cpu;
}

int32_t IJLUseCPUValue(const TCPUDescription& cpu) {
  int32_t value = 0;
  if (cpu.Vendor == "GenuineIntel") {
    if (cpu.Family == 5) value = 1;
    // For example, Intel family 6 model 8 gives 4, SSE then raises it to 5 and SSE2 to 6. A
    // non-Intel processor with only MMX gives 3.
    if (cpu.Family == 6) value = cpu.Model < 2 ? 2 : 4;
  }
  if ((cpu.Features & cfMMX) && value < 3) value = 3;
  if (cpu.Features & cfSSE) value = 5;
  if (cpu.Features & cfSSE2) value = 6;
  return value;
}

void SetIJLUseCPU() {
  TConfig config;
  config.SetRootKey(HKEY_LOCAL_MACHINE);
  // The value is written only when the key opens.
  if (config.Open(kIJLSettingsKey, true)) config.WriteInteger(kIJLUseCPUValueName, IJLUseCPUValue(DetectCPU()));
}

}  // namespace ostravix

// Floating-point exception masks around outside libraries that run floating-point code
// which would trap under unmasked exceptions.
//
// Mask: x87 control word 0x133F and every SSE exception masked. Restore: the process
// default, which on Linux is every exception masked (x87 0x037F, MXCSR 0x1F80), not the
// value in force before the mask. Both act on the calling thread only; off x86 they do
// nothing.
#pragma once

#include <cstdint>

namespace ostravix {

constexpr uint16_t kMaskedX87ControlWord = 0x133F;
constexpr uint16_t kDefaultX87ControlWord = 0x037F;
constexpr uint32_t kDefaultMXCSR = 0x1F80;

void MaskFPUExceptions();
void RestoreFPUControlWord();

// Whether this build can read and write the control words (x86 only).
bool HasFPUControl();
// The calling thread's x87 control word and MXCSR; 0 off x86.
uint16_t GetX87ControlWord();
uint32_t GetMXCSR();

// Masks in its constructor, restores in its destructor, so a load that raises still
// restores.
class ScopedFPUExceptionMask {
public:
  ScopedFPUExceptionMask() { MaskFPUExceptions(); }
  ~ScopedFPUExceptionMask() { RestoreFPUControlWord(); }
  ScopedFPUExceptionMask(const ScopedFPUExceptionMask&) = delete;
  ScopedFPUExceptionMask& operator=(const ScopedFPUExceptionMask&) = delete;
};

}  // namespace ostravix

/*
 * Reads and writes the calling thread's x87 control word and MXCSR through inline assembly. Off
 * x86 every write compiles to nothing, so the public calls need only the kX86 check.
 */
#include "core/base/fpu_control.h"

namespace ostravix {
namespace {

// The SSE exception mask bits, which the header gives as the default MXCSR with every exception
// masked.
constexpr uint32_t kMXCSRExceptionMasks = 0x1F80;

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kX86 = true;

void SetX87ControlWord(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

void SetMXCSR(uint32_t value) {
#if defined(__SSE__)
  __asm__ __volatile__("ldmxcsr %0" : : "m"(value));
#else
  (void)value;
#endif
}
#else
constexpr bool kX86 = false;
void SetX87ControlWord(uint16_t) {}
void SetMXCSR(uint32_t) {}
#endif

}  // namespace

bool HasFPUControl() { return kX86; }

uint16_t GetX87ControlWord() {
  uint16_t word = 0;
#if defined(__x86_64__) || defined(__i386__)
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
#endif
  return word;
}

uint32_t GetMXCSR() {
  uint32_t value = 0;
#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE__)
  __asm__ __volatile__("stmxcsr %0" : "=m"(value));
#endif
  return value;
}

void MaskFPUExceptions() {
  if (!kX86) return;
  SetX87ControlWord(kMaskedX87ControlWord);
  // Unlike the x87 word, MXCSR is read, OR-ed and written back, so only its mask bits change and
  // its other settings stay.
  SetMXCSR(GetMXCSR() | kMXCSRExceptionMasks);
}

void RestoreFPUControlWord() {
  if (!kX86) return;
  SetX87ControlWord(kDefaultX87ControlWord);
  SetMXCSR(kDefaultMXCSR);
}

}  // namespace ostravix

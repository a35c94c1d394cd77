/*
 * Checks the floating-point control helpers on machines that have x87 and SSE control words:
 * masking turns off every exception trap, restoring puts back the default words so division by
 * zero yields infinity, and the scoped mask restores the defaults even when its scope ends by an
 * exception. SetUp enables traps first so each helper has something to change, and TearDown resets
 * the environment so no test leaves traps enabled.
 */
#include "core/base/fpu_control.h"

#include <fenv.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ostravix;

namespace {

constexpr uint32_t kMXCSRFlags = 0x3F;  // sticky status bits, not control

class FPUControlTest : public testing::Test {
protected:
  void SetUp() override {
    if (!HasFPUControl()) GTEST_SKIP() << "no x87/SSE control words on this machine";
    // As an outside library might leave it: the dangerous exceptions unmasked.
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  void TearDown() override { fesetenv(FE_DFL_ENV); }
};

TEST_F(FPUControlTest, MaskMasksEveryException) {
  MaskFPUExceptions();
  EXPECT_EQ(GetX87ControlWord() & 0xFF3F, kMaskedX87ControlWord);
  EXPECT_EQ(GetMXCSR() & 0x1F80, 0x1F80u);
  EXPECT_EQ(fegetexcept(), 0);
}

TEST_F(FPUControlTest, RestoreSetsLinuxDefaultsAndDivisionByZeroDoesNotTrap) {
  MaskFPUExceptions();
  RestoreFPUControlWord();
  EXPECT_EQ(GetX87ControlWord(), kDefaultX87ControlWord);
  EXPECT_EQ(GetMXCSR() & ~kMXCSRFlags, kDefaultMXCSR);
  EXPECT_EQ(fegetexcept(), 0);
  // volatile keeps the division at run time, so it really executes under the restored control
  // words.
  volatile double zero = 0.0;
  EXPECT_TRUE(__builtin_isinf(1.0 / zero));
}

// The mask's destructor runs while the exception unwinds, which is what restores the defaults
// here.
TEST_F(FPUControlTest, ScopedMaskRestoresWhenTheLoadRaises) {
  try {
    ScopedFPUExceptionMask mask;
    throw std::runtime_error("load failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(GetX87ControlWord(), kDefaultX87ControlWord);
  EXPECT_EQ(fegetexcept(), 0);
}

}  // namespace

// The fault tests' main: `--long` (or OSTRAVIX_FAULT_LONG=1) picks the long forms of the
// tests that have one; everything else goes to GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "server/server_modules.h"
#include "tools/tests/faults/fault_test_support.h"

namespace ostravix::faults {
namespace {
bool longRun = false;
}

bool LongRun() { return longRun; }

}  // namespace ostravix::faults

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* env = std::getenv("OSTRAVIX_FAULT_LONG");
  ostravix::faults::longRun = env != nullptr && std::strcmp(env, "1") == 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--long") == 0) ostravix::faults::longRun = true;
  }
  ostravix::InitializeServerModules();
  return RUN_ALL_TESTS();
}

/*
 * Initializes gtest from the command line, starts the core modules, then runs every registered
 * test.
 */
#include <gtest/gtest.h>

#include "core/core_modules.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ostravix::InitializeCoreModules();
  return RUN_ALL_TESTS();
}

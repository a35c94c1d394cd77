/*
 * Starts Google Test, sets up the server modules, then runs all tests.
 */
#include <gtest/gtest.h>

#include "server/server_modules.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ostravix::InitializeServerModules();
  return RUN_ALL_TESTS();
}

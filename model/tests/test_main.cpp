/*
 * Runs every model test once the model modules are initialised.
 */
#include <gtest/gtest.h>

#include "model/model_modules.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ostravix::InitializeModelModules();
  return RUN_ALL_TESTS();
}

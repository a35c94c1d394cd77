/*
 * Runs every test once the video modules are initialized.
 */
#include <gtest/gtest.h>

#include "video/video_modules.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ostravix::InitializeVideoModules();
  return RUN_ALL_TESTS();
}

// Seeds that a fuzz target makes itself: inputs too large to keep in its corpus folder
// (frames of 64 KiB and more, blocks over the parameter budget, configurations past the
// zone limits). A target that has such seeds defines FuzzSeeds; its replay binary
// (replay_main.cpp) replays them after the corpus in the test build, and writes them into
// a folder with --write-seeds, as scripts/fuzz.sh does into the corpus that libFuzzer
// starts from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostravix::testing_support {

struct TFuzzSeed {
  std::string Name;  // the file name it is written under
  std::vector<uint8_t> Bytes;
};

// Defined by the target; replay_main.cpp declares it weak, for the targets without.
std::vector<TFuzzSeed> FuzzSeeds();

}  // namespace ostravix::testing_support

// Replays every file of the given corpus folders (or files) through a fuzz target, then the
// seeds the target makes itself (fuzz_seeds.h), so the normal test build checks each
// target against its seeds without libFuzzer. `--write-seeds DIR` writes the target's own
// seeds into DIR instead.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/tests/fuzz_seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace ostravix::testing_support {
[[gnu::weak]] std::vector<TFuzzSeed> FuzzSeeds();
}  // namespace ostravix::testing_support

namespace fs = std::filesystem;
using ostravix::testing_support::FuzzSeeds;
using ostravix::testing_support::TFuzzSeed;

static std::vector<TFuzzSeed> OwnSeeds() { return FuzzSeeds ? FuzzSeeds() : std::vector<TFuzzSeed>(); }

static int Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 0;
}

static int WriteSeeds(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::vector<TFuzzSeed> seeds = OwnSeeds();
  for (const TFuzzSeed& seed : seeds) {
    std::ofstream out(folder / seed.Name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.Bytes.data()), std::streamsize(seed.Bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / seed.Name).c_str());
      return 1;
    }
  }
  std::printf("wrote %zu seeds into %s\n", seeds.size(), folder.c_str());
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) return WriteSeeds(argv[2]);
  int failures = 0;
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path path(argv[i]);
    if (fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) {
          failures += Replay(entry.path());
          ++replayed;
        }
      }
    } else {
      failures += Replay(path);
      ++replayed;
    }
  }
  const std::vector<TFuzzSeed> seeds = OwnSeeds();
  for (const TFuzzSeed& seed : seeds) LLVMFuzzerTestOneInput(seed.Bytes.data(), seed.Bytes.size());
  std::printf("replayed %zu inputs and %zu seeds the target makes\n", replayed, seeds.size());
  return failures == 0 && replayed > 0 ? 0 : 1;
}

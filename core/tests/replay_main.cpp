// Replays every file of the given corpus folders (or files) through a fuzz target, then the
// seeds the target makes itself (fuzz_seeds.h), so the normal test build checks each
// target against its seeds without libFuzzer. `--write-seeds DIR` writes the target's own
// seeds into DIR instead. `--max-len N` first (the -max_len of the target's options file)
// fails the replay for any input longer than N: libFuzzer would cut it, and a block cut
// short does not read, so the fuzzing would never start from what the input is named for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

// 1 when Size is over the fuzzer's input length.
static int Overlong(const std::string& Name, size_t Size, size_t MaxLen) {
  if (Size <= MaxLen) return 0;
  std::fprintf(stderr, "%s is %zu bytes, more than the fuzzer's -max_len of %zu\n", Name.c_str(), Size, MaxLen);
  return 1;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) return WriteSeeds(argv[2]);
  int first = 1;
  size_t maxLen = SIZE_MAX;
  if (argc > 2 && std::strcmp(argv[1], "--max-len") == 0) {
    maxLen = std::strtoull(argv[2], nullptr, 10);
    first = 3;
  }
  int failures = 0;
  size_t replayed = 0;
  const auto replay = [&](const fs::path& file) {
    failures += Overlong(file.string(), fs::file_size(file), maxLen) + Replay(file);
    ++replayed;
  };
  for (int i = first; i < argc; ++i) {
    const fs::path path(argv[i]);
    if (fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file()) replay(entry.path());
      }
    } else {
      replay(path);
    }
  }
  const std::vector<TFuzzSeed> seeds = OwnSeeds();
  for (const TFuzzSeed& seed : seeds) {
    failures += Overlong("the seed " + seed.Name, seed.Bytes.size(), maxLen);
    LLVMFuzzerTestOneInput(seed.Bytes.data(), seed.Bytes.size());
  }
  std::printf("replayed %zu inputs and %zu seeds the target makes\n", replayed, seeds.size());
  return failures == 0 && replayed > 0 ? 0 : 1;
}

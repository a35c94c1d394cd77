// The registry store with many keys and on the switch road. A hive of 50,000 sibling keys
// parses against the least any reader of it must do (split it into lines and put every key
// name into a hash map). A one-call switch read (open with create, read a value) of a hive
// that has not changed costs a look at the file, against one stat() of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bench/bench_compare.h"
#include "platform/registry.h"

using namespace ostravix;

namespace {

constexpr int kSiblings = 50000;

std::string SiblingHive() {
  std::string text;
  for (int i = 0; i < kSiblings; ++i) text += "[Software\\Key" + std::to_string(i) + "]\n\"Value\"=dword:00000001\n";
  return text;
}

void BM_ParseSiblingKeys(benchmark::State& state) {
  const std::string text = SiblingHive();
  for (auto _ : state) {
    const RegHive hive = ParseHive(text, "HKEY_LOCAL_MACHINE");
    benchmark::DoNotOptimize(hive.Root.SubKeys.data());
  }
}
BENCHMARK(BM_ParseSiblingKeys)->Unit(benchmark::kMillisecond);

void BM_SplitSiblingKeysIntoHashMap(benchmark::State& state) {
  const std::string text = SiblingHive();
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> keys;
    std::string_view rest = text, key;
    while (!rest.empty()) {
      const size_t eol = rest.find('\n');
      const std::string_view line = rest.substr(0, eol);
      rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
      if (!line.empty() && line.front() == '[') {
        key = line;
      } else {
        keys.emplace(key, line);
      }
    }
    benchmark::DoNotOptimize(keys.size());
  }
}
BENCHMARK(BM_SplitSiblingKeysIntoHashMap)->Unit(benchmark::kMillisecond);

// The switch reads come from a registry of the benchmark's own, not the machine's.
std::string PrivateRegistry() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "ostravix-bench-XXXXXX").string();
    if (mkdtemp(d.data())) setenv("OSTRAVIX_REGISTRY_DIR", d.c_str(), 1);
    Registry reg(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey("Software\\Quorvane\\Global\\Codecs", true)) reg.WriteInteger("VideoDecoder_JPEG_IPP_Activated", 1);
    for (int i = 0; i < 200; ++i) reg.OpenKey("Software\\Quorvane\\Other" + std::to_string(i), true);
    return d;
  }();
  return dir;
}

void BM_ReadSwitch(benchmark::State& state) {
  PrivateRegistry();
  for (auto _ : state) {
    Registry reg(HKEY_LOCAL_MACHINE);
    const bool open = reg.OpenKey("Software\\Quorvane\\Global\\Codecs", true);
    benchmark::DoNotOptimize(open && reg.ReadInteger("VideoDecoder_JPEG_IPP_Activated").value_or(1) != 0);
  }
}
BENCHMARK(BM_ReadSwitch);

void BM_StatHiveFile(benchmark::State& state) {
  const std::string path = PrivateRegistry() + "/HKLM.reg";
  for (auto _ : state) {
    struct stat st {};
    benchmark::DoNotOptimize(stat(path.c_str(), &st));
  }
}
BENCHMARK(BM_StatHiveFile);

using bench::CompareAtStart;
CompareAtStart parse("BM_ParseSiblingKeys", "BM_SplitSiblingKeysIntoHashMap", 6.0);
CompareAtStart read("BM_ReadSwitch", "BM_StatHiveFile", 10.0);

}  // namespace

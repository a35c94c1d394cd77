// Hive files are edited by hand: any text must parse without harm, and what the store
// writes back (the lines it could not read included) must read as the same hive and write
// again as the same text.
#include <cstdlib>
#include <string_view>

#include "platform/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  const RegHive first = ParseHive(std::string_view(reinterpret_cast<const char*>(data), size), "HKEY_LOCAL_MACHINE");
  const std::string text = FormatHive(first, "HKEY_LOCAL_MACHINE");
  const RegHive second = ParseHive(text, "HKEY_LOCAL_MACHINE");
  if (!(second == first)) std::abort();
  if (FormatHive(second, "HKEY_LOCAL_MACHINE") != text) std::abort();
  return 0;
}

// Compressed list parameters and Base64 texts arrive from peers: any bytes must decode to
// something within the cap or to nothing, without a crash; and what inflates must
// compress and inflate back to itself.
#include <cstdlib>
#include <string_view>

#include "core/base/base64.h"
#include "core/base/compression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  // Small enough that zlib bombs cost little per run; larger caps add no new paths.
  constexpr size_t kCap = 64 * 1024;
  const std::span<const uint8_t> input(data, size);
  const TBytes out = DecompressBytes(input, kCap);
  if (out.size() > kCap) std::abort();
  if (!out.empty() && DecompressBytes(CompressBytes(out), kCap) != out) std::abort();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TBytes decoded = Base64ToBytes(text);
  if (decoded.size() > size) std::abort();
  if (!decoded.empty() && Base64ToBytes(BytesToBase64(decoded)) != decoded) std::abort();
  DecompressTextFromBase64(text);
  return 0;
}

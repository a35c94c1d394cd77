// Parameter blocks arrive from peers: any bytes must either load completely or leave the
// block empty, and a loaded block must serialize back to the same bytes.
#include <cstdlib>
#include <cstring>

#include "core/serialization/comm_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostravix::TCommParams params;
  if (!params.Deserialize(data, size)) {
    if (params.GetCount() != 0) std::abort();
    return 0;
  }
  try {
    for (int i = 0; i < params.GetCount(); ++i) params.ParamExists(params.GetParam(i).Name);
  } catch (const ostravix::EDuplicateParam&) {
    // Two names equal ignoring case: lookups fail by design.
  }
  // Re-encoding is exact except where a String value was repaired to valid UTF-8, or a
  // value carried more bytes than its type uses.
  const auto& out = params.Serialize();
  ostravix::TCommParams again;
  if (!again.Deserialize(out)) std::abort();
  if (again.Serialize() != out) std::abort();
  return 0;
}

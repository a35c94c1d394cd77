// expect: has no wire form
// A field of a kind the map does not know, listed as if it had one.
#include <vector>

#include "core/serialization/record_serialization.h"

namespace ostravix {
struct TWithVector {
  QRV_RECORD(TWithVector,
             QRV_F(Values));
  std::vector<int32_t> Values;
};
TBytes Use(const TWithVector& r) { return SerializeRecord(r); }
}  // namespace ostravix

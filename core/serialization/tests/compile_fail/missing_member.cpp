// expect: misses a data member
// A record whose list forgets one of its fields.
#include "core/serialization/record_serialization.h"

namespace ostravix {
struct TForgetful {
  QRV_RECORD(TForgetful,
             QRV_F(A),
             QRV_F(C));
  int32_t A = 0;
  bool B = false;
  String C;
};
TBytes Use(const TForgetful& r) { return SerializeRecord(r); }
}  // namespace ostravix

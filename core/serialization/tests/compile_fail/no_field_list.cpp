// expect: this type has no field list of its own
// Serializing a type that never declared a list.
#include "core/serialization/record_serialization.h"

namespace ostravix {
struct TNoList {
  int32_t A = 0;
};
TBytes Use(const TNoList& r) { return SerializeRecord(r); }
}  // namespace ostravix

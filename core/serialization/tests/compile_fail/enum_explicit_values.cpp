// expect: QRV_ENUM takes plain enumerators
// Explicit ordinals would part the names from their values.
#include "core/serialization/enum_names.h"

namespace ostravix {
QRV_ENUM(TNumbered, uint8_t, nA = 1, nB);
}  // namespace ostravix

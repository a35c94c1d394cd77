// expect: QRV_ENUM takes plain enumerators or rising decimal values
// Two names for one ordinal: the wire could not tell which to send.
#include "core/serialization/enum_names.h"

namespace ostravix {
QRV_ENUM(TNumbered, uint8_t, nA, nB, nC = 1);
}  // namespace ostravix

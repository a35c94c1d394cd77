// expect: QRV_ENUM takes plain enumerators or rising decimal values
// A value the name table cannot compute would part the names from their ordinals.
#include "core/serialization/enum_names.h"

namespace ostravix {
constexpr int kBase = 2;
QRV_ENUM(TNumbered, uint8_t, nA = kBase, nB);
}  // namespace ostravix

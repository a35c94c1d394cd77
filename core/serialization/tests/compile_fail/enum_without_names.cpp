// expect: declare this one with QRV_ENUM
// An enumeration whose value names were never declared.
#include "core/serialization/record_serialization.h"

namespace ostravix {
enum TPlain : uint8_t { pA, pB };
struct TWithPlainEnum {
  QRV_RECORD(TWithPlainEnum,
             QRV_F(Value));
  TPlain Value = pA;
};
TBytes Use(const TWithPlainEnum& r) { return SerializeRecord(r); }
}  // namespace ostravix

// expect: character fields have no wire form here
// Plain char is neither a number nor text on the wire.
#include "core/serialization/record_serialization.h"

namespace ostravix {
struct TWithChar {
  QRV_RECORD(TWithChar,
             QRV_F(Letter));
  char Letter = 'a';
};
TBytes Use(const TWithChar& r) { return SerializeRecord(r); }
}  // namespace ostravix

// expect: a field list must name the class it is declared in
// A list copied from another class would also carry that class's name.
#include "core/serialization/record_serialization.h"

namespace ostravix {
class TFirst : public TFieldListObject {
  QRV_OBJECT(TFirst, TFieldListObject);
};
class TSecond : public TFirst {
  QRV_OBJECT(TFirst, TFirst);
};
}  // namespace ostravix

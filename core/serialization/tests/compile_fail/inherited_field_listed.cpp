// expect: inherited ones come from the ancestor's list
// A subclass listing a field it inherits would send it twice.
#include "core/serialization/record_serialization.h"

namespace ostravix {
class TInhBase : public TFieldListObject {
  QRV_OBJECT(TInhBase, TFieldListObject,
             QRV_F(OK));
  bool OK = false;
};
class TInhLeaf : public TInhBase {
  QRV_OBJECT(TInhLeaf, TInhBase,
             QRV_F(OK));
};
TInhLeaf leaf;
}  // namespace ostravix

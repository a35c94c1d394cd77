// expect: an ancestor inherits a field list without declaring its own
// The middle class has a field but no list: walking the leaf would lose it.
#include "core/serialization/record_serialization.h"

namespace ostravix {
class TGapBase : public TFieldListObject {
  QRV_OBJECT(TGapBase, TFieldListObject,
             QRV_F(OK));
  bool OK = false;
};
class TGapMiddle : public TGapBase {
public:
  String Lost;
};
class TGapLeaf : public TGapMiddle {
  QRV_OBJECT(TGapLeaf, TGapMiddle,
             QRV_F(Name));
  String Name;
};
TGapLeaf leaf;
}  // namespace ostravix

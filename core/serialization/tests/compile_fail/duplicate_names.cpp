// expect: distinct ignoring case
// Parameter names compare ignoring case: a class may not reuse an ancestor's name.
#include "core/serialization/record_serialization.h"

namespace ostravix {
class TDupBase : public TFieldListObject {
  QRV_OBJECT(TDupBase, TFieldListObject,
             QRV_F(Name));
  String Name;
};
class TDupLeaf : public TDupBase {
  QRV_OBJECT(TDupLeaf, TDupBase,
             QRV_F(NAME));
  String NAME;
};
TDupLeaf leaf;
}  // namespace ostravix

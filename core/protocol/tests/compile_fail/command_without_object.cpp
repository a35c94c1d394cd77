// expect: a command class declares QRV_OBJECT itself
// Without its own QRV_OBJECT the class would be registered, and sent, under its ancestor's
// name, and its fields would not travel.
#include "core/protocol/command_mapping.h"

namespace ostravix {
class TCommCommandForgotFieldList : public TCommCommandOK {
public:
  String Extra;
};
void RegisterForgotten() { RegisterCommCommand<TCommCommandForgotFieldList>(); }
}  // namespace ostravix

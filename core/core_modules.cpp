#include "core/core_modules.h"

#include <mutex>

#include "core/trafego.h"

namespace ostravix {

void InitializeCoreModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each module of the core library adds its registrations here, in dependency order.
    RegisterTrafegoCounters();
  });
}

}  // namespace ostravix

/*
 * Registers a factory that makes TAnalyticsEngineQuorvane for atQuorvane, and adds
 * LoadAnalyticsLibrary to the engine library bindings so BindEngineLibraries loads the library.
 */
#include "server/quorvane/quorvane_module.h"

#include "server/engines/analytics_engine.h"
#include "server/quorvane/quorvane_engine.h"
#include "server/quorvane/quorvane_library.h"
#include "server/service/engine_libraries.h"

namespace ostravix {

void InitializeQuorvaneEngineModule() {
  RegisterAnalyticsEngine(atQuorvane,
                          [] { return std::unique_ptr<TAnalyticsEngine>(new TAnalyticsEngineQuorvane()); });
  AddEngineLibraryBinding(LoadAnalyticsLibrary);
}

}  // namespace ostravix

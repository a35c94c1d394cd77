#include "server/server_modules.h"

#include <mutex>

#include "core/base/library_init.h"
#include "core/protocol/command_mapping.h"
#include "model/model_modules.h"
#include "server/commands/analytics_network_commands.h"
#include "server/configuration/analytics_configuration_commands.h"
#include "server/configuration/analytics_edge_server_models.h"
#include "server/quorvane/quorvane_module.h"
#include "server/sessions/analytics_sessions_manager.h"
#include "server/service/server_uptime.h"
#include "server/vca/vca_module.h"
#include "video/video_modules.h"

namespace ostravix {

void InitializeServerModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitializeVideoModules();
    InitializeModelModules();
    MarkServerStartTick();
    // Each module of the server adds its registrations here.
    AddCommandRegistration(RegisterAnalyticsNetworkCommands);
    AddCommandRegistration(RegisterAnalyticsConfigurationCommands);
    RegisterUnitInitProc(CreateAnalyticsEdgeServerModelsManager);
    RegisterUnitFinalizeProc(FreeAnalyticsEdgeServerModelsManager);
    // The engines bind their libraries in this order when the server object is created.
    InitializeQuorvaneEngineModule();
    InitializeVCAEngineModule();
    // Keep last: the session scheduler is created after everything else and freed first.
    RegisterSessionScheduler();
  });
}

}  // namespace ostravix

/*
 * Registers the data model's deferred init and finalize procedures, language subscriptions and
 * command registrations, once per process and after the core modules. Command registration
 * functions are handed to AddCommandRegistration; the subscriptions are called directly in the
 * same sequence.
 */
#include "model/model_modules.h"

#include <mutex>

#include "core/protocol/command_mapping.h"
#include "core/core_modules.h"
#include "core/base/library_init.h"
#include "model/audio/audio_commands.h"
#include "model/audio/audio_data.h"
#include "model/audio/relay_commands.h"
#include "model/audit/audit_commands.h"
#include "model/bookmarks/bookmark_commands.h"
#include "model/bookmarks/client_object_status.h"
#include "model/cameras/camera_bookmark_texts.h"
#include "model/cameras/camera_commands.h"
#include "model/devices/device_models.h"
#include "model/devices/io_device_commands.h"
#include "model/devices/media_driver_messages.h"
#include "model/events/event_list_commands.h"
#include "model/events/global_events.h"
#include "model/lpr/lpr_edge_server_models.h"
#include "model/lpr/lpr_library_commands.h"
#include "model/lpr/lpr_network_commands.h"
#include "model/mobile/mobile_camera_server_commands.h"
#include "model/playback/playback_commands.h"
#include "model/registration/system_object_commands.h"
#include "model/server/default_profile_names.h"
#include "model/server/failover_monitors.h"
#include "model/server/server_health_monitor.h"
#include "model/server/server_info_commands.h"
#include "model/server/version_info.h"
#include "model/users/user_commands.h"

namespace ostravix {

void InitializeModelModules() {
  // std::call_once makes repeat calls return at once and makes concurrent first callers wait until
  // the lambda finishes. If the lambda throws, the flag stays unset and the next call runs it
  // again.
  static std::once_flag once;
  std::call_once(once, [] {
    // The core modules are initialized before any model registration is added.
    InitializeCoreModules();
    // Each module of the data model adds its registrations here.
    RegisterUnitInitProc(LoadMaintenanceMode);
    // The three model managers get their create and free procedures registered as pairs.
    // LoadMaintenanceMode and LoadG726ReinterpretMIMEAsBigEndian have no finalize counterpart.
    RegisterUnitInitProc(CreateIODeviceModels);
    RegisterUnitFinalizeProc(FreeIODeviceModels);
    RegisterUnitInitProc(CreateMediaDeviceModels);
    RegisterUnitFinalizeProc(FreeMediaDeviceModels);
    RegisterUnitInitProc(CreateLPREdgeServerModelsManager);
    RegisterUnitFinalizeProc(FreeLPREdgeServerModelsManager);
    SubscribeDefaultProfileNames();
    SubscribeCameraBookmarkTexts();
    // The function itself is handed over for the core to run, not its result.
    AddCommandRegistration(RegisterServerInfoLibraryCommands);
    SubscribeMediaDriverMessages();
    AddCommandRegistration(RegisterEventsLibraryCommands);
    AddCommandRegistration(RegisterSystemObjectsLibraryCommands);
    AddCommandRegistration(RegisterUsersLibraryCommands);
    AddCommandRegistration(RegisterClientObjectStatusLibraryCommands);
    AddCommandRegistration(RegisterBookmarkLibraryCommands);
    AddCommandRegistration(RegisterAuditLibraryCommands);
    AddCommandRegistration(RegisterPlaybackLibraryCommands);
    AddCommandRegistration(RegisterIODevicesLibraryCommands);
    AddCommandRegistration(RegisterServerHealthMonitorLibraryCommands);
    AddCommandRegistration(RegisterFailoverLibraryCommands);
    AddCommandRegistration(RegisterGlobalEventsLibraryCommands);
    AddCommandRegistration(RegisterCamerasLibraryCommands);
    RegisterUnitInitProc(LoadG726ReinterpretMIMEAsBigEndian);
    AddCommandRegistration(RegisterAudioLibraryCommands);
    AddCommandRegistration(RegisterRelayLibraryCommands);
    AddCommandRegistration(RegisterMobileCameraServerLibraryCommands);
    AddCommandRegistration(RegisterLPRLibraryCommands);
    AddCommandRegistration(RegisterLPRNetworkCommands);
  });
}

}  // namespace ostravix

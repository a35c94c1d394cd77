#include "core/core_modules.h"

#include <mutex>

#include "core/protocol/command_loader.h"
#include "core/protocol/command_mapping.h"
#include "core/base/library_init.h"
#include "core/i18n/localization.h"
#include "core/threading/shared_handle.h"
#include "core/threading/shared_timer.h"
#include "core/threading/system_thread_scheduler.h"
#include "core/net/threaded_sockets.h"
#include "core/net/trafego.h"
#include "core/i18n/translation_data.h"

namespace ostravix {

void InitializeCoreModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each module of the core library adds its registrations here, in dependency order.
    Libraries().SetTimerEngineProcs([] { CreateSharedTimerEngine(); }, FreeSharedTimerEngine);
    Libraries().SetMessagePump(ProcessThreadMessages);
    // The message limit per handle is a setting: read when the libraries are initialized,
    // so a program that never initializes them (a test) never reads the registry for it.
    RegisterUnitInitProc(ApplyMaxMsgPerHandleSetting);
    RegisterSystemThreadScheduler();
    RegisterTrafegoCounters();
    // The installed languages are known from process start; the translation data exists
    // between library initialization and finalization (or from the first lookup).
    LoadLanguageList();
    RegisterUnitInitProc(CreateTranslationData);
    RegisterUnitFinalizeProc(FreeTranslationData);
    // The socket-thread scheduler and socket pools, then the port pools.
    RegisterThreadedSockets();
    // The command registry: filled from every module's registration procedure when the
    // libraries are initialized, dropped when they are finalized.
    RegisterUnitInitProc(RunCommandRegistrations);
    RegisterUnitFinalizeProc(FreeCommandMapping);
    // The command loader's threads make commands: they end before the registry goes.
    RegisterCommandLoaderScheduler();
  });
}

}  // namespace ostravix

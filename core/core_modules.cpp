#include "core/core_modules.h"

#include <mutex>

#include "core/command_mapping.h"
#include "core/library_init.h"
#include "core/localization.h"
#include "core/shared_handle.h"
#include "core/shared_timer.h"
#include "core/system_thread_scheduler.h"
#include "core/trafego.h"
#include "core/translation_data.h"

namespace ostravix {

void InitializeCoreModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each module of the core library adds its registrations here, in dependency order.
    Libraries().SetTimerEngineProcs([] { CreateSharedTimerEngine(); }, FreeSharedTimerEngine);
    Libraries().SetMessagePump(ProcessThreadMessages);
    RegisterSystemThreadScheduler();
    RegisterTrafegoCounters();
    // The installed languages are known from process start; the translation data exists
    // between library initialization and finalization (or from the first lookup).
    LoadLanguageList();
    RegisterUnitInitProc(CreateTranslationData);
    RegisterUnitFinalizeProc(FreeTranslationData);
    // The command registry: filled from every module's registration procedure when the
    // libraries are initialized, dropped when they are finalized.
    RegisterUnitInitProc(RunCommandRegistrations);
    RegisterUnitFinalizeProc(FreeCommandMapping);
  });
}

}  // namespace ostravix

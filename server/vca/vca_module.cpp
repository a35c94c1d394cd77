#include "server/vca/vca_module.h"

#include <libxml/parser.h>

#include "core/base/library_init.h"
#include "server/service/engine_libraries.h"
#include "server/vca/vca_channel_ids.h"
#include "server/vca/vca_engine.h"
#include "server/vca/vca_library.h"

namespace ostravix {

void InitializeVCAEngineModule() {
  RegisterAnalyticsEngine(atVCA, [] { return std::unique_ptr<TAnalyticsEngine>(new TAnalyticsEngineVCA()); });
  AddEngineLibraryBinding(LoadVCALibrary);
  RegisterUnitInitProc(CreateAnalyticsEngineVCAIDs);
  RegisterUnitFinalizeProc(FreeAnalyticsEngineVCAIDs);
  // The metadata reader parses on the session workers; libxml2 is made ready before any
  // session exists, never lazily on a worker.
  Libraries().SetXmlParserProcs(xmlInitParser, xmlCleanupParser);
}

}  // namespace ostravix

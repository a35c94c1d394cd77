// The process-wide catalogue of analytics edge server models: the kinds of edge device or
// edge server on which analytics can run (the shared template of
// model/devices/edge_server_models.h under its own names). Created empty when the libraries
// are initialized, freed when they are finalized, never filled or read in between.
#pragma once

#include "model/devices/edge_server_models.h"

namespace ostravix {

struct TAnalyticsEdgeServerCatalogue {};  // the tag of this family's catalogue

using TAnalyticsEdgeServerVersionInfo = TEdgeServerVersionInfo<TAnalyticsEdgeServerCatalogue>;
using TAnalyticsEdgeServerModel = TEdgeServerModel<TAnalyticsEdgeServerCatalogue>;
using TAnalyticsEdgeServerModelList = TEdgeServerModelList<TAnalyticsEdgeServerCatalogue>;
using TAnalyticsEdgeServerModelsManager = TEdgeServerModelsManager<TAnalyticsEdgeServerCatalogue>;

// The global manager; nullptr outside InitializeLibraries ... FinalizeLibraries.
inline TAnalyticsEdgeServerModelsManager* AnalyticsEdgeServerModelsManager() {
  return TAnalyticsEdgeServerModelsManager::Global();
}

// The deferred pair, registered from InitializeServerModules.
inline void CreateAnalyticsEdgeServerModelsManager() { TAnalyticsEdgeServerModelsManager::CreateGlobal(); }
inline void FreeAnalyticsEdgeServerModelsManager() { TAnalyticsEdgeServerModelsManager::FreeGlobal(); }

}  // namespace ostravix

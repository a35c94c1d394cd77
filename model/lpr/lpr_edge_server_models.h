// The process-wide catalogue of plate-recognition edge server models (the shared template
// of devices/edge_server_models.h under its own names): created empty when the libraries
// are initialized, freed when they are finalized, never filled or read in between.
#pragma once

#include "model/devices/edge_server_models.h"

namespace ostravix {

struct TLPREdgeServerCatalogue {};  // the tag of this family's catalogue

using TLPREdgeServerVersionInfo = TEdgeServerVersionInfo<TLPREdgeServerCatalogue>;
using TLPREdgeServerModel = TEdgeServerModel<TLPREdgeServerCatalogue>;
using TLPREdgeServerModelList = TEdgeServerModelList<TLPREdgeServerCatalogue>;
using TLPREdgeServerModelsManager = TEdgeServerModelsManager<TLPREdgeServerCatalogue>;

// The global manager; nullptr outside InitializeLibraries ... FinalizeLibraries.
inline TLPREdgeServerModelsManager* LPREdgeServerModelsManager() { return TLPREdgeServerModelsManager::Global(); }

// The deferred pair, registered from InitializeModelModules.
inline void CreateLPREdgeServerModelsManager() { TLPREdgeServerModelsManager::CreateGlobal(); }
inline void FreeLPREdgeServerModelsManager() { TLPREdgeServerModelsManager::FreeGlobal(); }

}  // namespace ostravix

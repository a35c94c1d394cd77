/*
 * Checks the lifetime of the edge-server model catalogue: it exists, empty, only between library
 * initialization and finalization. An init step that throws after the catalogue was created leaves
 * no catalogue behind. A model owns its version list, and the model list, once sorted, orders by
 * name without regard to case.
 */
#include "model/lpr/lpr_edge_server_models.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/base/library_init.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

TEST(LPREdgeServerModelsTest, CatalogueExistsEmptyBetweenLibraryInitializationAndFinalization) {
  TempRegistry registry;  // the initialization reads settings
  // Before initialization the accessor answers null, so callers must not assume a catalogue.
  EXPECT_EQ(LPREdgeServerModelsManager(), nullptr);
  InitializeLibraries();
  ASSERT_NE(LPREdgeServerModelsManager(), nullptr);
  EXPECT_EQ(LPREdgeServerModelsManager()->Models().Count(), 0);
  FinalizeLibraries(false);
  EXPECT_EQ(LPREdgeServerModelsManager(), nullptr);
}

TEST(LPREdgeServerModelsTest, LaterFailingInitializationLeavesNoCatalogue) {
  TLibraryInitializer libs;
  libs.RegisterUnitInitProc(CreateLPREdgeServerModelsManager);
  libs.RegisterUnitFinalizeProc(FreeLPREdgeServerModelsManager);
  // This third step runs after the catalogue's create step, so its throw must undo a catalogue
  // that already holds a model.
  libs.RegisterUnitInitProc([] {
    // A model added on the way, so a leak of the catalogue would show.
    LPREdgeServerModelsManager()->Models().Add(std::make_unique<TLPREdgeServerModel>("Edge"));
    throw std::runtime_error("later module failed");
  });
  EXPECT_THROW(libs.InitializeLibraries(), std::runtime_error);
  EXPECT_EQ(LPREdgeServerModelsManager(), nullptr);
  // After the throw the catalogue is gone and no initializer user count remains.
  EXPECT_EQ(libs.UserCount(), 0);
}

TEST(LPREdgeServerModelsTest, ModelsOwnTheirVersionsAndSortByNameIgnoringCase) {
  TLPREdgeServerModelList models;
  auto model = std::make_unique<TLPREdgeServerModel>("beta");
  model->Versions.Add(std::make_unique<TLPREdgeServerVersionInfo>("1.0"));
  models.Add(std::move(model));
  models.Add(std::make_unique<TLPREdgeServerModel>("Alpha"));
  models.Add(std::make_unique<TLPREdgeServerModel>("Ébano"));
  // "Alpha" comes before "beta" despite the capital, and "Ébano" sorts last.
  models.SetSorted(true);
  ASSERT_EQ(models.Count(), 3);
  EXPECT_EQ(models.Items(0)->Name, "Alpha");
  EXPECT_EQ(models.Items(1)->Name, "beta");
  EXPECT_EQ(models.Items(2)->Name, "Ébano");
  EXPECT_EQ(models.Items(1)->Versions.Items(0)->Name, "1.0");
}

}  // namespace
}  // namespace ostravix

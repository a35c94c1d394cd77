/*
 * Checks the lifetime of the process-wide analytics edge-server catalogue. It is null before
 * InitializeLibraries and exists with no models until FinalizeLibraries. It is null again
 * afterwards, even when a model was added in between. A second test shows the analytics catalogue
 * is a different type from the LPR one, and that creating and freeing it directly leaves the LPR
 * manager null.
 */
#include "server/configuration/analytics_edge_server_models.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "core/base/library_init.h"
#include "core/tests/scoped_command_registry.h"
#include "model/lpr/lpr_edge_server_models.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

TEST(AnalyticsEdgeServerModelsTest, CatalogueExistsEmptyOnlyBetweenLibraryInitializationAndFinalization) {
  TempRegistry settings;  // the initialization reads settings
  ScopedCommandRegistry registry;
  EXPECT_EQ(AnalyticsEdgeServerModelsManager(), nullptr);
  InitializeLibraries();
  ASSERT_NE(AnalyticsEdgeServerModelsManager(), nullptr);
  EXPECT_EQ(AnalyticsEdgeServerModelsManager()->Models().Count(), 0);
  // A model added on the way, so a catalogue that leaked would show.
  auto model = std::make_unique<TAnalyticsEdgeServerModel>("Edge");
  model->Versions.Add(std::make_unique<TAnalyticsEdgeServerVersionInfo>("1.0"));
  AnalyticsEdgeServerModelsManager()->Models().Add(std::move(model));
  FinalizeLibraries(false);
  EXPECT_EQ(AnalyticsEdgeServerModelsManager(), nullptr);
}

TEST(AnalyticsEdgeServerModelsTest, TheAnalyticsCatalogueIsNotTheLPROne) {
  static_assert(!std::is_same_v<TAnalyticsEdgeServerModelsManager, TLPREdgeServerModelsManager>);
  CreateAnalyticsEdgeServerModelsManager();
  EXPECT_NE(AnalyticsEdgeServerModelsManager(), nullptr);
  // Creating the analytics catalogue on its own must not create the LPR catalogue as a side
  // effect.
  EXPECT_EQ(LPREdgeServerModelsManager(), nullptr);
  FreeAnalyticsEdgeServerModelsManager();
  EXPECT_EQ(AnalyticsEdgeServerModelsManager(), nullptr);
}

}  // namespace
}  // namespace ostravix

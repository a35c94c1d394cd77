/*
 * Tests the version texts for arbitrary numbers, for this build's constants under several
 * short-date formats, and for the maintenance switch read from a temporary registry.
 */
#include "model/server/version_info.h"

#include <gtest/gtest.h>

#include "core/config/config.h"
#include "core/base/date_text.h"
#include "core/config/format_settings.h"
#include "core/tests/localization_state.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

// Kinds 0 to 5 append their number, kind 6 ignores it, and kinds outside 0 to 6 give empty text.
// The product text then ends in a bare space. VersionString never depends on the kind.
TEST(VersionInfoTest, TextsOfAGivenSetOfNumbers) {
  struct Case {
    int kind;
    int number;
    const char* type;
  };
  const Case cases[] = {
      {0, 1, "Alpha 1"}, {1, 1, "Beta 1"}, {2, 3, "Preview 3"}, {3, 2, "Candidate 2"},
      {4, 10, "Test 10"}, {5, 0, "Dev 0"},  {6, 4, "Final"},     {7, 1, ""},
      {-1, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TVersionNumbers v{8, 12, 5, 77, c.kind, c.number, {}};
    EXPECT_EQ(v.ReleaseTypeString(), c.type);
    EXPECT_EQ(v.ProductVersionString(), std::string("QUORVANE 8.12.5 ") + c.type);
    EXPECT_EQ(v.VersionString(), "8.12.5.77");
  }
}

// An empty short-date format still yields day/month/year order, and each format set afterwards
// changes the text immediately.
TEST(VersionInfoTest, ThisBuildsTexts) {
  ScopedLocalizationState state;
  SetShortDateFormat("");
  EXPECT_EQ(GetVersionString(), "7.3.0.2");
  EXPECT_EQ(GetProductVersionString(), "QUORVANE 7.3.0 Final");
  EXPECT_EQ(GetReleaseTypeString(), "Final");
  EXPECT_EQ(GetReleaseDate().Value, 44043);  // 31 July 2020
  EXPECT_EQ(GetReleaseDateString(), "31/07/2020");
  SetShortDateFormat("yyyy-mm-dd");
  EXPECT_EQ(GetReleaseDateString(), "2020-07-31");
  SetShortDateFormat("dd-mmm-yyyy");
  EXPECT_EQ(GetReleaseDateString(), "31-Jul-2020");
}

// With no value present, the load gives false. MaintenanceMode is process-wide, so its earlier
// value is restored at the end.
TEST(VersionInfoTest, MaintenanceModeIsReadFromTheDriversKey) {
  TempRegistry registry;
  const bool before = MaintenanceMode.load();
  LoadMaintenanceMode();
  EXPECT_FALSE(MaintenanceMode.load());
  TConfig config;
  ASSERT_TRUE(config.Open("Software\\Quorvane\\Drivers", true));
  config.WriteBoolean("MaintenanceMode", true);
  LoadMaintenanceMode();
  EXPECT_TRUE(MaintenanceMode.load());
  MaintenanceMode.store(before);
}

}  // namespace
}  // namespace ostravix

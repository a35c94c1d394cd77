/*
 * Tests that TDeviceDriver fires OnCoordinatesChange once for each SetCoordinates call that alters
 * either coordinate, and only stores the values when no handler is set. Also tests that
 * DeviceDriverClassOf builds a descriptor that reports its class's SupportsCoordinates and creates
 * an instance of that class.
 */
#include "model/devices/device_driver.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

class GpsDriver : public TDeviceDriver {
public:
  // The descriptor made for this class reports true, unlike the one made for TDeviceDriver.
  static bool SupportsCoordinates() { return true; }
};

TEST(DeviceDriverTest, ChangeFiresOncePerCallThatChangesEitherCoordinate) {
  TDeviceDriver driver;
  int fired = 0;
  driver.OnCoordinatesChange = [&](TDeviceDriver* sender) {
    EXPECT_EQ(sender, &driver);
    ++fired;
  };
  // firedAfter counts from construction, so a step that repeats the held values must leave the
  // count where it was.
  const struct {
    float latitude;
    float longitude;
    int firedAfter;
  } steps[] = {
      {0, 0, 0},             // the values held since construction
      {-23.5f, -46.6f, 1},   // both change
      {-23.5f, -46.6f, 1},   // the same again
      {-22.9f, -46.6f, 2},   // latitude alone
      {-22.9f, -43.2f, 3},   // longitude alone
  };
  for (const auto& step : steps) {
    driver.SetCoordinates(step.latitude, step.longitude);
    EXPECT_EQ(fired, step.firedAfter);
    EXPECT_EQ(driver.Latitude(), step.latitude);
    EXPECT_EQ(driver.Longitude(), step.longitude);
  }
}

TEST(DeviceDriverTest, ChangeWithoutAHandlerOnlyStores) {
  TDeviceDriver driver;
  driver.SetCoordinates(1.5f, 2.5f);
  EXPECT_EQ(driver.Latitude(), 1.5f);
  EXPECT_EQ(driver.Longitude(), 2.5f);
}

TEST(DeviceDriverTest, ClassDescriptorAnswersForItsClassAndCreatesIt) {
  constexpr TDeviceDriverClass base = DeviceDriverClassOf<TDeviceDriver>();
  constexpr TDeviceDriverClass gps = DeviceDriverClassOf<GpsDriver>();
  EXPECT_FALSE(base.SupportsCoordinates());
  EXPECT_TRUE(gps.SupportsCoordinates());
  const auto driver = gps.Create();
  EXPECT_NE(dynamic_cast<GpsDriver*>(driver.get()), nullptr);
}

}  // namespace
}  // namespace ostravix

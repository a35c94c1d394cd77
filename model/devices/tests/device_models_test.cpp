/*
 * Tests the lifetime of the two process-wide device model catalogues. IODeviceModels and
 * MediaDeviceModels return null outside InitializeLibraries and FinalizeLibraries, and come back
 * empty on each initialization. They are gone after a later init procedure throws, and freeing
 * them when never created does nothing. The media index finds names ignoring case and holds
 * pointers that the model list owns.
 */
#include "model/devices/device_models.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/base/library_init.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

// A model in each catalogue, the media one indexed too, so a catalogue that leaked or was
// freed twice would show under AddressSanitizer.
void FillBoth() {
  auto io = std::make_unique<TIODeviceModel>("ADAM-6060");
  io->Versions.Add(std::make_unique<TIODeviceFirmwareInfo>("5.1"));
  IODeviceModels()->Models().Add(std::move(io));
  auto media = std::make_unique<TMediaDeviceModel>("P1365");
  media->Versions.Add(std::make_unique<TFirmwareInfo>("9.80"));
  // The index entry is taken while media still owns the model; the pointer stays valid after the
  // move into the list, because only the unique_ptr moves, not the object.
  MediaDeviceModels()->ModelIndex().Add(media->Name, media.get());
  MediaDeviceModels()->Models().Add(std::move(media));
}

void ExpectBothEmpty() {
  ASSERT_NE(IODeviceModels(), nullptr);
  ASSERT_NE(MediaDeviceModels(), nullptr);
  EXPECT_EQ(IODeviceModels()->Models().Count(), 0);
  EXPECT_EQ(MediaDeviceModels()->Models().Count(), 0);
  EXPECT_EQ(MediaDeviceModels()->ModelIndex().Count(), 0);
}

TEST(DeviceModelsTest, CataloguesExistEmptyOnlyBetweenLibraryInitializationAndFinalization) {
  TempRegistry registry;  // the initialization reads settings
  EXPECT_EQ(IODeviceModels(), nullptr);
  EXPECT_EQ(MediaDeviceModels(), nullptr);

  InitializeLibraries();
  ExpectBothEmpty();
  FillBoth();
  // FinalizeLibraries must free the filled catalogues; a catalogue left behind would show as a
  // leak under AddressSanitizer.
  FinalizeLibraries(false);
  EXPECT_EQ(IODeviceModels(), nullptr);
  EXPECT_EQ(MediaDeviceModels(), nullptr);

  // A second run starts from fresh, empty catalogues.
  InitializeLibraries();
  ExpectBothEmpty();
  FinalizeLibraries(false);
  EXPECT_EQ(IODeviceModels(), nullptr);
  EXPECT_EQ(MediaDeviceModels(), nullptr);
}

TEST(DeviceModelsTest, LaterFailingInitializationLeavesNoCatalogue) {
  // A private initializer holding only these procedures, so the failure comes from the third init
  // procedure, after both catalogues exist and hold models.
  TLibraryInitializer libs;
  libs.RegisterUnitInitProc(CreateIODeviceModels);
  libs.RegisterUnitFinalizeProc(FreeIODeviceModels);
  libs.RegisterUnitInitProc(CreateMediaDeviceModels);
  libs.RegisterUnitFinalizeProc(FreeMediaDeviceModels);
  libs.RegisterUnitInitProc([] {
    FillBoth();
    throw std::runtime_error("later module failed");
  });
  EXPECT_THROW(libs.InitializeLibraries(), std::runtime_error);
  EXPECT_EQ(IODeviceModels(), nullptr);
  EXPECT_EQ(MediaDeviceModels(), nullptr);
  // The failed initialization leaves no user counted.
  EXPECT_EQ(libs.UserCount(), 0);
}

TEST(DeviceModelsTest, FreeingCataloguesNeverCreatedDoesNothing) {
  FreeMediaDeviceModels();
  FreeIODeviceModels();
  EXPECT_EQ(IODeviceModels(), nullptr);
  EXPECT_EQ(MediaDeviceModels(), nullptr);
}

TEST(DeviceModelsTest, MediaIndexFindsModelsIgnoringCaseWithoutOwningThem) {
  TMediaDeviceModelsManager manager;
  auto model = std::make_unique<TMediaDeviceModel>("P1365");
  TMediaDeviceModel* raw = model.get();
  manager.ModelIndex().Add("P1365", raw);
  manager.Models().Add(std::move(model));
  TMediaDeviceModel* found = nullptr;
  ASSERT_TRUE(manager.ModelIndex().TryGetValue("p1365", found));
  EXPECT_EQ(found, raw);
  // Dropping the entry leaves the model to the list, which frees it once.
  EXPECT_TRUE(manager.ModelIndex().Remove("P1365"));
  EXPECT_EQ(manager.Models().Count(), 1);
  EXPECT_EQ(manager.Models().Items(0)->Name, "P1365");
}

}  // namespace
}  // namespace ostravix

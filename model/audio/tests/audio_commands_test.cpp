/*
 * Checks the six audio group commands against their exact wire blocks and against the order in
 * which they register, using one sample group throughout.
 */
#include "model/audio/audio_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The fields are in declaration order: Name, Description, Devices.
TAudioOutputDeviceGroupData SampleGroup() { return {"Hall", "Ground floor", {7, 8, 9}}; }

TBytes SampleGroupBlock() {
  return WireBlock().String("Name", "Hall").String("Description", "Ground floor").Bytes("Devices", {7, 8, 9}).Build();
}

std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandGetAudioOutputDeviceGroup",
       MakeCommand<TCommCommandGetAudioOutputDeviceGroup>([](auto& c) { c.Name = "Hall"; }),
       WireBlock().String("Name", "Hall").Build()},
      {"TCommCommandAudioOutputDeviceGroup", MakeCommand<TCommCommandAudioOutputDeviceGroup>([](auto& c) {
         c.Data = SampleGroup();
         // Set to a non-default value so the test shows the base's field is left out: the expected
         // block carries only "Data".
         c.RegistrationError = reNoRights;  // never travels
       }),
       WireBlock().Bytes("Data", SampleGroupBlock()).Build()},
      {"TCommCommandSetAudioOutputDeviceGroup",
       MakeCommand<TCommCommandSetAudioOutputDeviceGroup>([](auto& c) { c.Data = SampleGroup(); }),
       WireBlock().Bytes("Data", SampleGroupBlock()).Build()},
      {"TCommCommandDelAudioOutputDeviceGroup",
       MakeCommand<TCommCommandDelAudioOutputDeviceGroup>([](auto& c) { c.Name = "Hall"; }),
       WireBlock().String("Name", "Hall").Build()},
      {"TCommCommandGetAudioOutputDeviceGroupDataList", MakeCommand<TCommCommandGetAudioOutputDeviceGroupDataList>(),
       WireBlock().Build()},
      {"TCommCommandAudioOutputDeviceGroupDataList",
       MakeCommand<TCommCommandAudioOutputDeviceGroupDataList>([](auto& c) { c.List.Add(SampleGroup()); }),
       WireBlock()
           .Bytes("List", CompressBytes(WireBlock().Integer("CO", 1).Bytes("REC0", SampleGroupBlock()).Build()))
           .Build()},
  };
}

TEST(AudioCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  // The registry is scoped, so these registrations do not leak into other tests.
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  // Six results: one for each command in the table.
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 6u);
}

TEST(AudioCommandsTest, RegistersTheSixClassesInOrder) {
  ExpectRegistersInOrder(RegisterAudioLibraryCommands, AllCommands());
}

// These commands have no SaveParams of their own, so their layout is their declared field list.
TEST(AudioCommandsTest, FieldListLayouts) {
  EXPECT_EQ(FieldWireLayout<TCommCommandGetAudioOutputDeviceGroup>(), "Name:String");
  EXPECT_EQ(FieldWireLayout<TCommCommandDelAudioOutputDeviceGroup>(), "Name:String");
  EXPECT_EQ(FieldWireLayout<TCommCommandGetAudioOutputDeviceGroupDataList>(), "");
}

}  // namespace
}  // namespace ostravix

/*
 * Checks how the mobile camera server's configuration, device and status records are written and
 * read as field-list blocks. FieldListLayouts compares each record's wire layout with a
 * "Name:Type" string. The other tests build the expected blocks with WireBlock and either compare
 * whole byte sequences or take nested blocks apart by hand through TCommParams. Changed() moves
 * every configuration field off its default, so a read that keeps an old value or resets one shows
 * up when records are compared.
 */
#include "model/mobile/mobile_camera_server_data.h"

#include <gtest/gtest.h>

#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Each expected string lists the fields in wire order. Nested records appear as Bytes, and
// Booleans and SSL versions appear as String.
TEST(MobileCameraServerDataTest, FieldListLayouts) {
  struct Case {
    const char* name;
    String layout;
    const char* expected;
  };
  const Case cases[] = {
      {"ConfigDataGeneral", FieldWireLayout<TMobileCameraServerConfigDataGeneral>(),
       "AdminPassword:String SaveAdminPassword:String"},
      {"ConfigDataNetworkSsl", FieldWireLayout<TMobileCameraServerConfigDataNetworkSsl>(),
       "UseSSL:String AdminPort:Integer HTTPPort:Integer StreamPort:Integer CipherList:String "
       "CryptoGroups:String MinVersion:String MaxVersion:String"},
      {"ConfigDataNetwork", FieldWireLayout<TMobileCameraServerConfigDataNetwork>(),
       "AdminPort:Integer HTTPPort:Integer StreamPort:Integer SSL:Bytes"},
      {"ConfigDataStreaming", FieldWireLayout<TMobileCameraServerConfigDataStreaming>(), "WaitingInputMessage:String"},
      {"ConfigDataAdvanced", FieldWireLayout<TMobileCameraServerConfigDataAdvanced>(), "DoNotShowCameraList:String"},
      {"ConfigData", FieldWireLayout<TMobileCameraServerConfigData>(),
       "General:Bytes Network:Bytes Streaming:Bytes Advanced:Bytes"},
      {"DeviceDataGeneral", FieldWireLayout<TMobileDeviceDataGeneral>(),
       "Name:String Description:String Password:String Active:String"},
      {"DeviceData", FieldWireLayout<TMobileDeviceData>(), "General:Bytes"},
      {"Status", FieldWireLayout<TMobileCameraServerStatus>(), "DeviceConnections:Integer DeviceTraffic:Integer"},
      {"DeviceConnectionInfo", FieldWireLayout<TMobileCameraServerDeviceConnectionInfo>(),
       "ID:Integer Device:String Address:String Traffic:Integer ConnectionTime:Integer"},
  };
  // All ten cases run inside one test, so c.name labels whichever layout differs.
  for (const Case& c : cases) EXPECT_EQ(c.layout, c.expected) << c.name;
}

// The expected SSL block of a default record, with Booleans and versions written by name. Its
// ports 8450 to 8452 differ from the outer Network ports 8650 to 8652, so a mix-up between the two
// blocks fails the comparison.
TBytes DefaultSslBlock() {
  return WireBlock()
      .String("UseSSL", "False")
      .Integer("AdminPort", 8450)
      .Integer("HTTPPort", 8451)
      .Integer("StreamPort", 8452)
      .String("CipherList", "")
      .String("CryptoGroups", "")
      .String("MinVersion", "sslVerSSL3")
      .String("MaxVersion", "sslVerMax")
      .Build();
}

TBytes DefaultNetworkBlock() {
  return WireBlock()
      .Integer("AdminPort", 8650)
      .Integer("HTTPPort", 8651)
      .Integer("StreamPort", 8652)
      .Bytes("SSL", DefaultSslBlock())
      .Build();
}

// Each of the four parts travels as a nested Bytes block, in the order General, Network,
// Streaming, Advanced. An empty AdminPassword still writes its key.
TEST(MobileCameraServerConfigDataTest, DefaultsTravelAsTheirBlocks) {
  const TBytes expected =
      WireBlock()
          .Bytes("General", WireBlock().String("AdminPassword", "").String("SaveAdminPassword", "False").Build())
          .Bytes("Network", DefaultNetworkBlock())
          .Bytes("Streaming", WireBlock().String("WaitingInputMessage", "True").Build())
          .Bytes("Advanced", WireBlock().String("DoNotShowCameraList", "False").Build())
          .Build();
  EXPECT_EQ(TMobileCameraServerConfigData().Serialize(), expected);
}

// Every field away from its default, so a read that keeps or restores one shows.
TMobileCameraServerConfigData Changed() {
  TMobileCameraServerConfigData config;
  config.General = {"made-up-admin", true};
  // Positional initialization: AdminPort 1, HTTPPort 2, StreamPort 3, then SSL with UseSSL true,
  // ports 4, 5 and 6, the cipher list, the groups and the two versions.
  config.Network = {1, 2, 3, {true, 4, 5, 6, "HIGH", "X25519", sslVerTLS1_2, sslVerTLS1_3}};
  config.Streaming.WaitingInputMessage = false;
  config.Advanced.DoNotShowCameraList = true;
  return config;
}

// The nested SSL block is opened by hand to show that versions travel as their names: sslVerTLS1_2
// arrives as the string "sslVerTLS1_2", not as an ordinal. A full round trip must then reproduce
// every changed field.
TEST(MobileCameraServerConfigDataTest, RoundTripsWithTheVersionsByName) {
  const TMobileCameraServerConfigData sent = Changed();
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(sent.Serialize()));
  TCommParams network;
  ASSERT_TRUE(network.Deserialize(block.ReadBytesParam("Network")));
  TCommParams ssl;
  ASSERT_TRUE(ssl.Deserialize(network.ReadBytesParam("SSL")));
  EXPECT_EQ(ssl.ReadStringParam("MinVersion"), "sslVerTLS1_2");
  EXPECT_EQ(ssl.ReadStringParam("MaxVersion"), "sslVerTLS1_3");

  TMobileCameraServerConfigData received;
  EXPECT_TRUE(received.Deserialize(sent.Serialize()));
  EXPECT_EQ(received, sent);
}

TEST(MobileCameraServerConfigDataTest, TheAdminPasswordTravelsInPlainTextInsideGeneral) {
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(Changed().Serialize()));
  TCommParams general;
  ASSERT_TRUE(general.Deserialize(block.ReadBytesParam("General")));
  EXPECT_EQ(general.ReadStringParam("AdminPassword"), "made-up-admin");
}

TEST(MobileCameraServerConfigDataTest, ThePartsAfterTheFirstFailureKeepTheirDefaults) {
  // Only Network is broken here, because its AdminPort is missing. The other three parts are valid
  // blocks carrying changed values.
  TBytes networkWithoutAdminPort =
      WireBlock().Integer("HTTPPort", 1).Integer("StreamPort", 2).Bytes("SSL", DefaultSslBlock()).Build();
  struct Case {
    const char* name;
    TBytes data;
    bool general;  // whether General was read
  };
  const Case cases[] = {
      {"empty bytes", {}, false},
      {"bytes that are no block", {1, 2, 3}, false},
      {"a Network without AdminPort",
       WireBlock()
           .Bytes("General", SerializeRecord(Changed().General))
           .Bytes("Network", networkWithoutAdminPort)
           .Bytes("Streaming", SerializeRecord(Changed().Streaming))
           .Bytes("Advanced", SerializeRecord(Changed().Advanced))
           .Build(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from Changed() exposes any field a failed read leaves untouched. Everything must
    // come back at its default, except General in the third case, which is read before Network
    // fails. Streaming and Advanced carry changed values in that data, yet they stay at their
    // defaults.
    TMobileCameraServerConfigData config = Changed();
    EXPECT_FALSE(config.Deserialize(c.data));
    TMobileCameraServerConfigData expected;
    if (c.general) expected.General = Changed().General;
    EXPECT_EQ(config, expected);
    // These spot checks test the defaults 8650, 8452 and true directly, without going through
    // operator==.
    EXPECT_EQ(config.Network.AdminPort, 8650);
    EXPECT_EQ(config.Network.SSL.StreamPort, 8452);
    EXPECT_TRUE(config.Streaming.WaitingInputMessage);
  }
}

// Deserialize reads onto default values, not onto the current ones. Active was false and is absent
// from the block, so it comes out true.
TEST(MobileDeviceDataTest, ReadsFromTheDefaultsSoAMissingActiveIsTrue) {
  TMobileDeviceData device;
  device.General = {"phone", "", "made-up-pin", false};
  const TBytes block =
      WireBlock().Bytes("General", WireBlock().String("Name", "tablet").String("Password", "x").Build()).Build();
  EXPECT_TRUE(device.Deserialize(block));
  EXPECT_EQ(device.General, (TMobileDeviceDataGeneral{"tablet", "", "x", true}));

  // Unlike the configuration record, empty bytes succeed here and reset every field to its
  // default.
  EXPECT_TRUE(device.Deserialize({}));
  EXPECT_EQ(device, TMobileDeviceData());

  // Active false travels as "False", and every string key is written even when it is empty.
  device.General.Active = false;
  EXPECT_EQ(device.Serialize(),
            WireBlock()
                .Bytes("General", WireBlock()
                                      .String("Name", "")
                                      .String("Description", "")
                                      .String("Password", "")
                                      .String("Active", "False")
                                      .Build())
                .Build());
}

}  // namespace
}  // namespace ostravix

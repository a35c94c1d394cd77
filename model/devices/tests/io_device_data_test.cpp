/*
 * Tests TIODeviceData and TIODeviceStatusData against wire blocks written key by key. It covers
 * the device's exact key order and types, a round trip into a sentinel, and how far a load gets
 * before a missing required value stops it. It also covers defaults for optional keys, conversion
 * of the old compressed alarm-action texts, and the status line's all-required keys and its list
 * form.
 */
#include "model/devices/io_device_data.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/base/compression.h"
#include "model/events/tests/action_blocks.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

TEventActions Actions(const char* groups, const char* users) {
  TEventActions set;
  // A single send-message action, so a round trip must carry a non-empty action list as well as
  // the receivers.
  set.SetActions(TEventActionRecordArray{{eaSendMessage, TEventActionSendMessageData{"hi"}.Serialize(), {}}});
  set.Receivers = {groups, users};
  return set;
}

TBytes ActionsBlock(const TEventActions& set) {
  // The actions block as the device block stores it in EFEA and CREV, built from the set's own
  // actions and receivers.
  return OwnActionsBlock(set.Actions, set.Receivers.UserGroups, set.Receivers.Users);
}

// Every secret here is made up.
TIODeviceData SampleDevice() {
  TIODeviceData d;
  // The values follow TIODeviceDataGeneral's field order; -23.5 and -46.625 are exact in a float,
  // so the Single written and the value read back compare equal.
  d.General = {"io1", "Portaria", "Acme", "IO-8", "2.1", 8, 4, "10.0.0.7", 502, "admin", "made-up-pass",
               true, -23.5f, -46.625f, true};
  // Input events, pooling, timeout and output actions, then the virtual ports as a count of 2 and
  // a state of -1.
  d.IO = {"in-events", 250, 3000, "out-actions", {2, -1}};
  d.Events.Communication.Failure = {true, 30, true, Actions("ops", "joe")};
  d.Events.Communication.Restored = {true, true, Actions("sec", "ana")};
  d.Schedulings.InputEvents = {7, 8, 9};
  return d;
}

// Distinct from the sample in every field, to see which fields a failed load reached.
TIODeviceData Sentinel() {
  TIODeviceData d;
  d.General = {"s1", "s2", "s3", "s4", "s5", -1, -2, "s6", -3, "s7", "s8", false, 1.5f, 2.5f, false};
  d.IO = {"s9", -4, -5, "s10", {-6, 9}};
  d.Events.Communication.Failure = {false, -7, false, Actions("s11", "s12")};
  d.Events.Communication.Restored = {false, false, Actions("s13", "s14")};
  d.Schedulings.InputEvents = {1};
  return d;
}

// The sample's block from the wire layout, leaving out the key skip; with doubleLatitude,
// "GLA" travels as a Double.
TBytes SampleBlock(std::string_view skip = {}, bool doubleLatitude = false) {
  const TIODeviceData d = SampleDevice();
  const auto& g = d.General;
  const auto& c = d.Events.Communication;
  WireBlock b;
  // Each value through its WireBlock writer, unless it is the one left out.
  auto put = [&](auto write, const char* key, auto value) {
    // key != skip turns key into a string_view, so it compares text; the default empty skip
    // matches none of these keys.
    if (key != skip) (b.*write)(key, value);
  };
  put(&WireBlock::String, "GNO", g.Name);
  put(&WireBlock::String, "GDE", g.Description);
  put(&WireBlock::String, "GFB", g.Manufacturer);
  put(&WireBlock::String, "GMD", g.Model);
  put(&WireBlock::String, "GFM", g.Firmware);
  put(&WireBlock::Integer, "GNE", g.InputPorts);
  put(&WireBlock::Integer, "GNS", g.OutputPorts);
  put(&WireBlock::String, "GIP", g.ConnectionAddress);
  put(&WireBlock::Integer, "GPT", g.ConnectionPort);
  put(&WireBlock::String, "GUS", g.ConnectionUser);
  put(&WireBlock::String, "GSE", g.ConnectionPass);
  put(&WireBlock::Boolean, "GSL", g.ConnectionUseSSL);
  put(&WireBlock::Boolean, "GAT", g.Activate);
  if (doubleLatitude) {
    // GLA is written through the Double writer from the TLatLngValue, which gives it the wrong
    // type, so the load must fail.
    b.Double("GLA", g.Latitude);
  } else {
    // AsSingle gives the float that the device block stores as a Single.
    put(&WireBlock::Single, "GLA", g.Latitude.AsSingle());
  }
  put(&WireBlock::Single, "GLO", g.Longitude.AsSingle());
  put(&WireBlock::String, "IOE", d.IO.InputEvents);
  put(&WireBlock::Integer, "IOP", d.IO.InputPooling);
  put(&WireBlock::Integer, "IOT", d.IO.InputTimeout);
  put(&WireBlock::String, "IOS", d.IO.OutputActions);
  put(&WireBlock::Integer, "VPTDigitalPortCount", d.IO.VPorts.DigitalPortCount);
  put(&WireBlock::Integer, "VPTDigitalPortState", int32_t{d.IO.VPorts.DigitalPortState});
  put(&WireBlock::Boolean, "EFV", c.Failure.Activate);
  put(&WireBlock::Integer, "EFFT", c.Failure.FailureTime);
  put(&WireBlock::Boolean, "EFRT", c.Failure.Retrigger);
  put(&WireBlock::Bytes, "EFEA", ActionsBlock(c.Failure.EventActions));
  put(&WireBlock::Boolean, "CRA", c.Restored.Activate);
  put(&WireBlock::Boolean, "CRTF", c.Restored.TriggerOnFailureOnly);
  put(&WireBlock::Bytes, "CREV", ActionsBlock(c.Restored.EventActions));
  put(&WireBlock::Bytes, "SEV", d.Schedulings.InputEvents);
  return b.Build();
}

TEST(IODeviceDataTest, WritesEveryKeyInItsOrderAndType) {
  // Serialize must match this hand-built block byte for byte.
  EXPECT_EQ(SampleDevice().Serialize(), SampleBlock());
  TCommParams block = ParseBlock(SampleBlock());
  String keys;
  // The block's names, joined by spaces, give the order in which the parser found them.
  for (int i = 0; i < block.GetCount(); ++i) keys += (i ? " " : "") + block.GetParam(i).Name;
  EXPECT_EQ(keys,
            "GNO GDE GFB GMD GFM GNE GNS GIP GPT GUS GSE GSL GAT GLA GLO IOE IOP IOT IOS VPTDigitalPortCount "
            "VPTDigitalPortState EFV EFFT EFRT EFEA CRA CRTF CREV SEV");
}

TEST(IODeviceDataTest, FullRecordRoundTrips) {
  // Starting from the sentinel shows that every field is overwritten, not kept from before.
  TIODeviceData read = Sentinel();
  EXPECT_TRUE(read.Deserialize(SampleDevice().Serialize()));
  EXPECT_EQ(read, SampleDevice());
}

TEST(IODeviceDataTest, RequiredValuesEndTheLoadWhereTheyAreMissing) {
  const TIODeviceData sample = SampleDevice();
  struct Case {
    const char* name;
    TBytes block;
    void (*expectRead)(const TIODeviceData& sample, TIODeviceData& expected);  // null: only false
  };
  const Case cases[] = {
      {"without GNE the texts before it are set",
       SampleBlock("GNE"),
       [](const TIODeviceData& s, TIODeviceData& e) {
         // The five texts ahead of GNE are read; GNE's absence ends the load, so everything from
         // GNS on keeps the sentinel's value.
         e.General.Name = s.General.Name;
         e.General.Description = s.General.Description;
         e.General.Manufacturer = s.General.Manufacturer;
         e.General.Model = s.General.Model;
         e.General.Firmware = s.General.Firmware;
       }},
      {"without IOP the general group and IOE are set",
       SampleBlock("IOP"),
       [](const TIODeviceData& s, TIODeviceData& e) {
         // GNO to GLO and then IOE are read, and the missing IOP stops the load before IOT, IOS
         // and the virtual ports.
         e.General = s.General;
         e.IO.InputEvents = s.IO.InputEvents;
       }},
      {"without EFFT only EFV of the failure event is set",
       SampleBlock("EFFT"),
       [](const TIODeviceData& s, TIODeviceData& e) {
         // All of General and IO, virtual ports included, are read, then EFV; the missing EFFT
         // stops the load ahead of the retrigger flag and the actions.
         e.General = s.General;
         e.IO = s.IO;
         e.Events.Communication.Failure.Activate = s.Events.Communication.Failure.Activate;
       }},
      {"without GNS", SampleBlock("GNS"), nullptr},
      {"without GPT", SampleBlock("GPT"), nullptr},
      {"without GLA", SampleBlock("GLA"), nullptr},
      {"without GLO", SampleBlock("GLO"), nullptr},
      {"without IOT", SampleBlock("IOT"), nullptr},
      {"GLA as a Double", SampleBlock({}, true), nullptr},
      {"not a block", TBytes{1, 2, 3}, nullptr},
  };
  // The three stray bytes read as an empty block, which lacks GNE, so they fail like the other
  // cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIODeviceData read = Sentinel();
    EXPECT_FALSE(read.Deserialize(c.block));
    if (c.expectRead != nullptr) {
      TIODeviceData expected = Sentinel();
      c.expectRead(sample, expected);
      EXPECT_EQ(read, expected);
    }
  }
}

TEST(IODeviceDataTest, OptionalValuesHaveDefaults) {
  TIODeviceData read = Sentinel();
  // Only the eight required keys, each in its own type; every optional key is left out except GSL,
  // which is written as a String.
  ASSERT_TRUE(read.Deserialize(WireBlock()
                                   .Integer("GNE", 1)
                                   .Integer("GNS", 2)
                                   .Integer("GPT", 3)
                                   .Single("GLA", 0)
                                   .Single("GLO", 0)
                                   .Integer("IOP", 4)
                                   .Integer("IOT", 5)
                                   .Integer("EFFT", 6)
                                   .String("GSL", "True")  // mistyped: False
                                   .Build()));
  EXPECT_EQ(read.General.Name, "");
  EXPECT_EQ(read.General.ConnectionPass, "");
  EXPECT_FALSE(read.General.ConnectionUseSSL);
  EXPECT_FALSE(read.General.Activate);
  // With both virtual-port keys absent, the ports read as a count of 0 and a state of 1.
  EXPECT_EQ(read.IO.VPorts, (TVirtualIOData{0, 1}));
  EXPECT_FALSE(read.Events.Communication.Restored.Activate);
  EXPECT_TRUE(read.Schedulings.InputEvents.empty());
}

// The old alarm-action text of a set that only names its receivers.
String OldReceiversText() { return CompressTextToBase64("21-AR:7-UGR:ops7-USR:joe"); }

// The required values alone, so the old forms decide the rest.
WireBlock RequiredOnly() {
  WireBlock b;
  // Exactly the eight keys Deserialize requires.
  b.Integer("GNE", 1).Integer("GNS", 1).Integer("GPT", 1).Single("GLA", 0).Single("GLO", 0);
  b.Integer("IOP", 1).Integer("IOT", 1).Integer("EFFT", 1);
  return b;
}

TEST(IODeviceDataTest, OldActionTextsAreConverted) {
  // An old text that names only receivers converts to an action block equal to this empty item
  // list.
  const TBytes countZero = ItemList({});
  {
    SCOPED_TRACE("a String EFA and no EFEA");
    TIODeviceData read;
    ASSERT_TRUE(read.Deserialize(RequiredOnly().String("EFA", OldReceiversText()).Build()));
    EXPECT_EQ(read.Events.Communication.Failure.EventActions.Actions, countZero);
    EXPECT_EQ(read.Events.Communication.Failure.EventActions.Receivers, (TEventActionsReceivers{"ops", "joe"}));
  }
  {
    SCOPED_TRACE("a String CREV");
    TIODeviceData read;
    // As a String, CREV is read as an old text; as Bytes, it holds the new block.
    ASSERT_TRUE(read.Deserialize(RequiredOnly().String("CREV", OldReceiversText()).Build()));
    EXPECT_EQ(read.Events.Communication.Restored.EventActions.Actions, countZero);
    EXPECT_EQ(read.Events.Communication.Restored.EventActions.Receivers, (TEventActionsReceivers{"ops", "joe"}));
  }
  {
    SCOPED_TRACE("Bytes EFEA beside EFA");
    const TEventActions set = Actions("sec", "ana");
    TIODeviceData read;
    // EFEA holds bytes, so it takes precedence and EFA's old text is ignored.
    ASSERT_TRUE(
        read.Deserialize(RequiredOnly().String("EFA", OldReceiversText()).Bytes("EFEA", ActionsBlock(set)).Build()));
    EXPECT_EQ(read.Events.Communication.Failure.EventActions, set);
  }
}

TEST(IODeviceDataTest, AnOldTextTheConverterRefusesFailsTheLoad) {
  TIODeviceData read;
  // RefusedOldActionText is a text the converter refuses; compressed and stored as EFA, it must
  // make the whole load return false.
  EXPECT_FALSE(read.Deserialize(RequiredOnly().String("EFA", CompressTextToBase64(RefusedOldActionText())).Build()));
}

TIODeviceStatusData SampleStatus() {
  // InactivityTime is 5000000000, beyond the int32 range, so it can only travel as an Int64.
  return {"io1", "Portaria", "IO-8", true, "10.0.0.7", 3600, 5000000000, {"on", "off", "n/a"}, 2};
}

// Only the String keys can be left out; with activeTimeAsInteger, ActiveTime goes through the
// Integer writer and so has the wrong type.
TBytes StatusBlock(std::string_view skip = {}, bool activeTimeAsInteger = false) {
  WireBlock b;
  auto str = [&](const char* key, const char* v) {
    if (key != skip) b.String(key, v);
  };
  str("Name", "io1");
  str("Description", "Portaria");
  str("Model", "IO-8");
  b.Boolean("Working", true);
  str("IPAddress", "10.0.0.7");
  if (activeTimeAsInteger) {
    b.Integer("ActiveTime", 3600);
  } else {
    b.Int64("ActiveTime", 3600);
  }
  b.Int64("InactivityTime", 5000000000);
  str("IOPort0", "on");
  str("IOPort1", "off");
  str("IOPort2", "n/a");
  b.Integer("SchedulingState", 2);
  return b.Build();
}

TEST(IODeviceStatusDataTest, WritesItsOwnKeysAndReadsBack) {
  // Serialize must equal the hand-built block in bytes, and that block must read back to the
  // sample.
  EXPECT_EQ(SampleStatus().Serialize(), StatusBlock());
  TIODeviceStatusData read;
  EXPECT_TRUE(read.Deserialize(StatusBlock()));
  EXPECT_EQ(read, SampleStatus());
}

TEST(IODeviceStatusDataTest, EveryKeyIsRequiredInItsType) {
  struct Case {
    const char* name;
    TBytes block;
  };
  const Case cases[] = {
      {"without IOPort2", StatusBlock("IOPort2")},
      {"without Name", StatusBlock("Name")},
      {"ActiveTime as an Integer", StatusBlock({}, true)},
      {"an empty block", WireBlock().Build()},
  };
  // Each case fails on a fresh status line; an ActiveTime of 3600 fits an Integer but is still
  // refused, because only Int64 is accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIODeviceStatusData read;
    EXPECT_FALSE(read.Deserialize(c.block));
  }
}

TEST(IODeviceStatusDataTest, ListItemsTravelByTheOwnKeys) {
  TIODeviceStatusDataList list;
  list.Add(SampleStatus());
  // The list writes CO as the item count and each item's own block as REC followed by its index,
  // starting at 0.
  EXPECT_EQ(list.Serialize(), WireBlock().Integer("CO", 1).Bytes("REC0", StatusBlock()).Build());
  TIODeviceStatusDataList read;
  EXPECT_TRUE(read.Deserialize(list.Serialize()));
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read[0], SampleStatus());
  // One item missing IOPort2 fails the whole list load.
  EXPECT_FALSE(read.Deserialize(WireBlock().Integer("CO", 1).Bytes("REC0", StatusBlock("IOPort2")).Build()));
}

}  // namespace
}  // namespace ostravix

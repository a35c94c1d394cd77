/*
 * Checks the engine settings block: four groups under "SNS", "IMG", "OPT" and "PAT", byte-exact
 * for the defaults, followed by an engine part that depends on the class Create picks from the
 * engine type. Filled moves every group away from its defaults, and ExpectFilledGroups checks
 * those values after a load. ExpectDefaultGroups compares only the group part against a fresh
 * default. The tests cover each class's round trip, bytes that are no block, the region list's
 * count and codes, absent keys and groups, a failing sensor group, and Assign across classes.
 */
#include "model/lpr/lpr_engine_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// The exact default resize and options blocks in WireBytes text. Any change to a key, parameter
// type or order breaks the comparison.
const char* const kResizeDefaults =
    R"(01 03 00 00 00 03 "ACT" 06 01 00 00 00 00 03 "WID" 01 04 00 00 00 40 01 00 00)"
    R"( 03 "HEI" 01 04 00 00 00 F0 00 00 00)";
const char* const kOptionsDefaults =
    R"(01 02 00 00 00 04 "TULP" 06 01 00 00 00 00 03 "RLP" 09 1C 00 00 00 01 02 00 00 00)"
    R"( 03 "ART" 06 01 00 00 00 00 03 "RTT" 01 04 00 00 00 3C 00 00 00)";

// Key names in block order, used to pin the order of the groups and the engine keys.
std::vector<std::string> Names(TCommParams& block) {
  std::vector<std::string> names;
  for (int i = 0; i < block.GetCount(); ++i) names.push_back(block.GetParam(i).Name);
  return names;
}

TBytes Settings(const TCustomLPRConfigurationData& settings) { return settings.Serialize(); }

// Every group away from its defaults, so a round trip shows each value.
template <class T>
std::unique_ptr<T> Filled() {
  // SetDefaults first, so any value not set below holds its default rather than zero.
  auto s = std::make_unique<T>();
  s->SetDefaults();
  s->Sensor.SensorType = lptrExternal;
  s->Sensor.Events.Eventos = {{"Plate read", 7, "ev1", {{"a"}}}};
  s->Image.Resize = {true, 640, 480};
  s->Image.Crop.Active = true;
  s->Image.Crop.Rect = {1920, 1080, {10, 20, 300, 400}};
  s->Options.TrackUniqueLicensePlates = true;
  s->Options.RepeatedLicensePlates = {true, 15};
  // In member order: UseCharMask, CharMask, CharMaskDiscard, UseCharCount, CharCountMin 7,
  // CharCountMax 8.
  s->PlateAttributes = {true, "LLLNLNN", true, true, 7, 8};
  return s;
}

void ExpectFilledGroups(const TCustomLPRConfigurationData& s) {
  EXPECT_EQ(s.Sensor.SensorType, lptrExternal);
  ASSERT_EQ(s.Sensor.Events.Eventos.size(), 1u);
  EXPECT_EQ(s.Sensor.Events.Eventos[0].NomeEvento, "Plate read");
  EXPECT_TRUE(s.Image.Resize.Active);
  EXPECT_EQ(s.Image.Resize.Width, 640);
  EXPECT_EQ(s.Image.Resize.Height, 480);
  EXPECT_TRUE(s.Image.Crop.Active);
  EXPECT_EQ(s.Image.Crop.Rect, (TResolutionRect{1920, 1080, {10, 20, 300, 400}}));
  EXPECT_TRUE(s.Options.TrackUniqueLicensePlates);
  EXPECT_TRUE(s.Options.RepeatedLicensePlates.AllowRepeatTrigger);
  EXPECT_EQ(s.Options.RepeatedLicensePlates.RepeatTriggerTime, 15);
  EXPECT_EQ(s.PlateAttributes.CharMask, "LLLNLNN");
  EXPECT_TRUE(s.PlateAttributes.CharMaskDiscard);
  EXPECT_EQ(s.PlateAttributes.CharCountMax, 8);
}

void ExpectDefaultGroups(const TCustomLPRConfigurationData& s) {
  TCustomLPRConfigurationData defaults;
  defaults.SetDefaults();
  TCustomLPRConfigurationData groups;
  // Assigning into a base-class object copies only the four groups, so the comparison ignores any
  // engine part s carries.
  groups.Assign(s);
  EXPECT_EQ(groups.Serialize(), defaults.Serialize());
}

TEST(LPREngineSettingsTest, DefaultGroupBlocksAreByteExact) {
  TCustomLPRConfigurationData s;
  s.SetDefaults();
  TCommParams image;
  ASSERT_TRUE(image.Deserialize(s.Image.Serialize()));
  EXPECT_EQ(image.ReadBytesParam("RSZ"), WireBytes(kResizeDefaults));
  EXPECT_EQ(s.Options.Serialize(), WireBytes(kOptionsDefaults));

  TCommParams block;
  ASSERT_TRUE(block.Deserialize(s.Serialize()));
  // The four group blocks sum to 44 + 275 + 53 + 70 = 442 bytes. The other 41 are the outer
  // block's own framing of the four keys.
  EXPECT_EQ(block.ToBytes().size(), 483u);
  EXPECT_EQ(Names(block), (std::vector<std::string>{"SNS", "IMG", "OPT", "PAT"}));
  EXPECT_EQ(block.ReadBytesParam("SNS").size(), 44u);
  EXPECT_EQ(block.ReadBytesParam("IMG").size(), 275u);
  EXPECT_EQ(block.ReadBytesParam("OPT").size(), 53u);
  EXPECT_EQ(block.ReadBytesParam("PAT").size(), 70u);
  // The default sensor group is SNT 0 and an empty event list, which still writes its "CO" count
  // of 0.
  EXPECT_EQ(block.ReadBytesParam("SNS"), WireBlock()
                                             .Integer("SNT", 0)
                                             .Bytes("EVT", WireBlock().Integer("CO", 0).Build())
                                             .Build());
  // The crop rectangle's own key inside the crop block is "CRP" again.
  TCommParams crop;
  ASSERT_TRUE(crop.Deserialize(image.ReadBytesParam("CRP")));
  EXPECT_EQ(Names(crop), (std::vector<std::string>{"ACT", "CRP"}));
  EXPECT_EQ(crop.ReadBytesParam("CRP"), SerializeResolutionRect({}));
}

TEST(LPREngineSettingsTest, EngineTypeChoosesTheClassAndItsKeys) {
  struct Case {
    int32_t engineType;
    const std::type_info& type;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> groups{"SNS", "IMG", "OPT", "PAT"};
  // Types 0, 1 and the out-of-range 99 and -1 fall back to the base class. Type 2 has its own
  // class but adds no key; types 3 and 4 each add one engine key after the groups.
  const Case cases[] = {
      {0, typeid(TCustomLPRConfigurationData), groups},
      {1, typeid(TCustomLPRConfigurationData), groups},
      {2, typeid(TLPRConfigurationDataCarmen), groups},
      {3, typeid(TLPRConfigurationDataNeuralLabs), {"SNS", "IMG", "OPT", "PAT", "CountryList"}},
      {4, typeid(TLPRConfigurationDataOpenALPR), {"SNS", "IMG", "OPT", "PAT", "OpenALPRData"}},
      {99, typeid(TCustomLPRConfigurationData), groups},
      {-1, typeid(TCustomLPRConfigurationData), groups},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineType);
    const auto settings = TCustomLPRConfigurationData::Create(c.engineType);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(typeid(*settings), c.type);
    settings->SetDefaults();
    TCommParams block;
    ASSERT_TRUE(block.Deserialize(settings->Serialize()));
    EXPECT_EQ(Names(block), c.keys);
    if (c.engineType == lprOpenALPR) {
      // Exact bytes of the type-4 engine block with its default.
      EXPECT_EQ(block.ReadBytesParam("OpenALPRData"),
                WireBytes(R"(01 01 00 00 00 0F "ClassifyVehicle" 08 05 00 00 00 "False")"));
    }
    if (c.engineType == lprNeuralLabs) {
      // The type-3 region list defaults to a block holding only "Count" 0.
      EXPECT_EQ(block.ReadBytesParam("CountryList"), WireBlock().Integer("Count", 0).Build());
    }
  }
}

TEST(LPREngineSettingsTest, EachClassRoundTrips) {
  auto neural = Filled<TLPRConfigurationDataNeuralLabs>();
  neural->CountryList = {{76, "Brasil"}, {620, "Portugal"}};
  auto alpr = Filled<TLPRConfigurationDataOpenALPR>();
  alpr->OpenALPRData.ClassifyVehicle = true;
  const std::unique_ptr<TCustomLPRConfigurationData> sent[] = {
      Filled<TCustomLPRConfigurationData>(), Filled<TLPRConfigurationDataCarmen>(), std::move(neural),
      std::move(alpr)};
  for (const auto& s : sent) {
    SCOPED_TRACE(typeid(*s).name());
    // Create(0) reads the base and type-2 blocks, which carry only groups. Types 3 and 4 need
    // their own class to read the engine key, which is why back is replaced for them.
    auto back = TCustomLPRConfigurationData::Create(0);
    if (dynamic_cast<const TLPRConfigurationDataNeuralLabs*>(s.get())) back = TCustomLPRConfigurationData::Create(3);
    if (dynamic_cast<const TLPRConfigurationDataOpenALPR*>(s.get())) back = TCustomLPRConfigurationData::Create(4);
    ASSERT_TRUE(back->Deserialize(Settings(*s)));
    ExpectFilledGroups(*back);
    EXPECT_EQ(back->Serialize(), s->Serialize());
  }
  TLPRConfigurationDataNeuralLabs two;
  two.CountryList = {{76, "Brasil"}, {620, "Portugal"}};
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(two.Serialize()));
  // The region list is "Count", then for each pair "ItemN" with the code and "NameN" with the
  // name, numbered from 0.
  EXPECT_EQ(block.ReadBytesParam("CountryList"), WireBlock()
                                                     .Integer("Count", 2)
                                                     .Integer("Item0", 76)
                                                     .String("Name0", "Brasil")
                                                     .Integer("Item1", 620)
                                                     .String("Name1", "Portugal")
                                                     .Build());
}

TEST(LPREngineSettingsTest, BytesThatAreNoBlockLeaveTheDefaults) {
  const TBytes garbage{0xDE, 0xAD, 0xBE, 0xEF};
  for (int32_t engineType : {0, 2}) {
    auto s = TCustomLPRConfigurationData::Create(engineType);
    s->Image.Resize.Width = 1;
    // For the base and type-2 classes, garbage answers True: the load resets the groups and finds
    // no key. Width, set to 1 beforehand, reads back as 320.
    EXPECT_TRUE(s->Deserialize(garbage)) << engineType;
    ExpectDefaultGroups(*s);
    EXPECT_EQ(s->Image.Resize.Width, 320);
  }
  TLPRConfigurationDataNeuralLabs neural;
  EXPECT_FALSE(neural.Deserialize(garbage));  // its regions block is missing
  ExpectDefaultGroups(neural);
}

TEST(LPREngineSettingsTest, RegionsNeedEveryCodeButNotEveryName) {
  auto groups = Filled<TCustomLPRConfigurationData>();
  auto withRegions = [&](const TBytes& regions) {
    TCommParams block;
    // WriteParams puts the filled groups into the block, so only CountryList differs between
    // cases.
    groups->WriteParams(block);
    block.CreateBytesParam("CountryList", regions);
    return block.ToBytes();
  };
  TLPRConfigurationDataNeuralLabs s;
  EXPECT_FALSE(s.Deserialize(
      withRegions(WireBlock().Integer("Count", 2).Integer("Item0", 76).String("Name0", "BR").String("Name1", "PT").Build())));
  ExpectFilledGroups(s);
  ASSERT_EQ(s.CountryList.size(), 2u);
  EXPECT_EQ(s.CountryList[0], (TLPRNeuralLabsRegionPair{76, "BR"}));
  EXPECT_EQ(s.CountryList[1], TLPRNeuralLabsRegionPair{});

  // A code without its name loads, with the name empty. The list is replaced, going from 2 pairs
  // to 1, not appended to.
  EXPECT_TRUE(s.Deserialize(withRegions(WireBlock().Integer("Count", 1).Integer("Item0", 76).Build())));
  ASSERT_EQ(s.CountryList.size(), 1u);
  EXPECT_EQ(s.CountryList[0], (TLPRNeuralLabsRegionPair{76, ""}));

  for (int32_t count : {-1, 2, 2000000000}) {
    SCOPED_TRACE(count);
    // A negative count, a count with no items and a count of 2000000000 all fail and leave the
    // list empty.
    EXPECT_FALSE(s.Deserialize(withRegions(WireBlock().Integer("Count", count).Build())));
    EXPECT_TRUE(s.CountryList.empty());
  }
  // Empty region bytes are no block and fail the load.
  EXPECT_FALSE(s.Deserialize(withRegions({})));
}

TEST(LPREngineSettingsTest, AbsentKeysInsideAGroupLoadTheGroupDefaults) {
  TLPRConfigurationDataImage image;
  image.Resize = {true, 1, 1};
  // Resize was {true, 1, 1}, but its key is absent, so the group's defaults of false, 320 and 240
  // come back, while the crop's own ACT is read.
  EXPECT_TRUE(image.Deserialize(WireBlock().Bytes("CRP", WireBlock().Boolean("ACT", true).Build()).Build()));
  EXPECT_FALSE(image.Resize.Active);
  EXPECT_EQ(image.Resize.Width, 320);
  EXPECT_EQ(image.Resize.Height, 240);
  EXPECT_TRUE(image.Crop.Active);

  TLPRConfigurationDataOptions options;
  EXPECT_TRUE(options.Deserialize(WireBlock().Boolean("TULP", true).Build()));
  EXPECT_TRUE(options.TrackUniqueLicensePlates);
  EXPECT_FALSE(options.RepeatedLicensePlates.AllowRepeatTrigger);
  // The absent "RLP" block gives the defaults: no repeat trigger, with a repeat time of 60.
  EXPECT_EQ(options.RepeatedLicensePlates.RepeatTriggerTime, 60);

  // An absent group keeps what the object holds.
  auto filled = Filled<TCustomLPRConfigurationData>();
  TCommParams onlyOptions;
  // The options written come from a zero-initialized group without SetDefaults, so they carry
  // RepeatTriggerTime 0 explicitly.
  onlyOptions.CreateBytesParam("OPT", TLPRConfigurationDataOptions{}.Serialize());
  // Only OPT is present: Image keeps Filled's 640, while the options take the written zeros, 0
  // overriding the default 60.
  EXPECT_TRUE(filled->ReadParams(onlyOptions));
  EXPECT_EQ(filled->Image.Resize.Width, 640);
  EXPECT_FALSE(filled->Options.TrackUniqueLicensePlates);
  EXPECT_EQ(filled->Options.RepeatedLicensePlates.RepeatTriggerTime, 0);
}

TEST(LPREngineSettingsTest, FailingSensorGroupStopsTheLoad) {
  // The event list claims one record with no "REC0", so the sensor group's load answers False.
  const TBytes badEvents = WireBlock().Integer("CO", 1).Build();  // "REC0" missing
  const TBytes block =
      WireBlock()
          .Bytes("SNS", WireBlock().Integer("SNT", 1).Bytes("EVT", badEvents).Build())
          .Bytes("IMG", WireBlock().Bytes("RSZ", WireBlock().Integer("WID", 640).Build()).Build())
          .Build();
  TCustomLPRConfigurationData s;
  EXPECT_FALSE(s.Deserialize(block));
  // SNT was read before the event list failed, so SensorType is 1 (lptrPhysical). IMG comes after
  // SNS and is never read, leaving Width at 320 rather than the 640 in its block.
  EXPECT_EQ(s.Sensor.SensorType, lptrPhysical);
  EXPECT_EQ(s.Image.Resize.Width, 320);
}

TEST(LPREngineSettingsTest, AssignCopiesTheEnginePartOnlyFromItsOwnClass) {
  auto alpr = Filled<TLPRConfigurationDataOpenALPR>();
  alpr->OpenALPRData.ClassifyVehicle = true;
  TLPRConfigurationDataNeuralLabs neural;
  neural.CountryList = {{1, "kept"}};
  // Assigning from another engine class copies the groups but keeps the target's own region list.
  neural.Assign(*alpr);
  ExpectFilledGroups(neural);
  EXPECT_EQ(neural.CountryList, (TLPRNeuralLabsRegion{{1, "kept"}}));

  TLPRConfigurationDataOpenALPR other;
  // Between objects of the same class, Assign copies the engine part too.
  other.Assign(*alpr);
  EXPECT_TRUE(other.OpenALPRData.ClassifyVehicle);
  TLPRConfigurationDataNeuralLabs copy;
  copy.Assign(neural);
  EXPECT_EQ(copy.CountryList, neural.CountryList);
}

}  // namespace
}  // namespace ostravix

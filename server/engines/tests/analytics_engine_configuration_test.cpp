/*
 * Checks the configuration classes end to end. The factory makes the right class for each type.
 * The record travels first as "Data", ahead of the size. An absent "BPP" reads as 0. A record that
 * fails to load leaves the size unread. Assign and Clone copy the record and size but not
 * BitsPerPixel, and refuse another engine type's class.
 */
#include "server/engines/analytics_engine_configuration.h"

#include <gtest/gtest.h>

#include "core/tests/block_of.h"
#include "server/tests/analytics_samples.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// A block with "Data" holding record, then the base fields.
TBytes ConfigurationBlock(const TBytes& record, bool withBitsPerPixel = true) {
  // Writes the fields in the same order a record class serializes them, so the result can be
  // compared byte for byte.
  return BlockOf([&](TCommParams& p) {
    p.CreateBytesParam("Data", record);
    p.CreateIntegerParam("WID", 320);
    p.CreateIntegerParam("HEI", 240);
    if (withBitsPerPixel) p.CreateIntegerParam("BPP", 24);
  });
}

TEST(AnalyticsEngineConfiguration, TheFactoryMakesTheClassOfEachEngineType) {
  EXPECT_NE(dynamic_cast<TAnalyticsEngineConfigurationDataQuorvane*>(
                CreateAnalyticsEngineConfigurationData(atQuorvane).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<TAnalyticsEngineConfigurationDataVCA*>(CreateAnalyticsEngineConfigurationData(atVCA).get()),
            nullptr);
  // 256 + atQuorvane checks that the integer is not narrowed to the enum's uint8_t before it is
  // matched.
  for (int32_t type : {0, 3, -1, 256 + atQuorvane}) {
    EXPECT_EQ(CreateAnalyticsEngineConfigurationData(type), nullptr) << type;
  }
  EXPECT_EQ(CreateAnalyticsEngineConfigurationData(atQuorvane)->GetEngineType(), atQuorvane);
  EXPECT_EQ(CreateAnalyticsEngineConfigurationData(atVCA)->GetEngineType(), atVCA);
}

TEST(AnalyticsEngineConfiguration, TheRecordTravelsFirstAsData) {
  TAnalyticsEngineConfigurationDataQuorvane data;
  data.Data = SampleQuorvaneRecord();
  data.Width = 320;
  data.Height = 240;
  data.BitsPerPixel = 24;
  const TBytes bytes = data.Serialize();
  EXPECT_EQ(BlockLayout(bytes), "Data:Bytes WID:Integer HEI:Integer BPP:Integer");
  // Equal bytes show that "Data" holds exactly the record's own Serialize output.
  EXPECT_EQ(bytes, ConfigurationBlock(data.Data.Serialize()));

  TAnalyticsEngineConfigurationData base;
  // The base class has no record, so its block starts at "WID".
  EXPECT_EQ(BlockLayout(base.Serialize()), "WID:Integer HEI:Integer BPP:Integer");
}

TEST(AnalyticsEngineConfiguration, LoadsTheRecordAndThenTheSize) {
  TAnalyticsEngineConfigurationDataQuorvane data;
  EXPECT_TRUE(data.Deserialize(ConfigurationBlock(SampleQuorvaneRecord().Serialize())));
  EXPECT_EQ(data.Data, SampleQuorvaneRecord());
  EXPECT_EQ(data.Width, 320);
  EXPECT_EQ(data.Height, 240);
  EXPECT_EQ(data.BitsPerPixel, 24);
}

TEST(AnalyticsEngineConfiguration, AnAbsentBitsPerPixelReadsAsZero) {
  TAnalyticsEngineConfigurationDataVCA vca;
  // Presetting 24 shows that an absent "BPP" is read as 0 rather than left unchanged.
  vca.BitsPerPixel = 24;
  TAnalyticsConfigurationDataVCA record;
  record.SetDefaults();
  EXPECT_TRUE(vca.Deserialize(ConfigurationBlock(record.Serialize(), false)));
  EXPECT_EQ(vca.BitsPerPixel, 0);
  EXPECT_EQ(vca.Width, 320);

  TAnalyticsEngineConfigurationData base;
  base.BitsPerPixel = 24;
  // A block with only "WID": Height and BitsPerPixel both fall back to 0.
  EXPECT_TRUE(base.Deserialize(BlockOf([](TCommParams& p) { p.CreateIntegerParam("WID", 320); })));
  EXPECT_EQ(base.Width, 320);
  EXPECT_EQ(base.Height, 0);
  EXPECT_EQ(base.BitsPerPixel, 0);
}

TEST(AnalyticsEngineConfiguration, ARecordThatFailsLeavesTheSizeUnread) {
  // One zone announced, none there.
  const TBytes brokenZones = BlockOf([](TCommParams& p) {
    // The zone list says it holds one zone ("CO" 1) but carries no entry for it.
    p.CreateBytesParam("ZNS", BlockOf([](TCommParams& z) { z.CreateIntegerParam("CO", 1); }));
  });
  struct Case {
    const char* name;
    TBytes block;
  };
  // Three ways the record read can fail: a damaged record, no "Data" at all, and "Data" stored as
  // a String instead of Bytes.
  const Case cases[] = {
      {"zones without their zone", ConfigurationBlock(brokenZones)},
      {"no Data", BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("WID", 320);
         p.CreateIntegerParam("HEI", 240);
       })},
      {"Data of another type", BlockOf([](TCommParams& p) {
         p.CreateStringParam("Data", "zones");
         p.CreateIntegerParam("WID", 320);
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAnalyticsEngineConfigurationDataQuorvane data;
    EXPECT_FALSE(data.Deserialize(c.block));
    // The && in LoadParams skips the base read, so the size stays 0.
    EXPECT_EQ(data.Width, 0);
    EXPECT_EQ(data.Height, 0);
  }
}

TEST(AnalyticsEngineConfiguration, AssignCopiesTheRecordAndTheSizeButNotTheBitsPerPixel) {
  TAnalyticsEngineConfigurationDataQuorvane source;
  source.Data = SampleQuorvaneRecord();
  source.Width = 320;
  source.Height = 240;
  source.BitsPerPixel = 24;

  TAnalyticsEngineConfigurationDataQuorvane target;
  target.Assign(source);
  EXPECT_EQ(target.Data, source.Data);
  EXPECT_EQ(target.Width, 320);
  EXPECT_EQ(target.Height, 240);
  // BitsPerPixel is not copied and keeps its default.
  EXPECT_EQ(target.BitsPerPixel, 0);

  const auto clone = source.Clone();
  const auto* copy = dynamic_cast<const TAnalyticsEngineConfigurationDataQuorvane*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Data, source.Data);
  EXPECT_EQ(copy->Height, 240);
  EXPECT_EQ(copy->BitsPerPixel, 0);

  // The base takes the size from any class.
  TAnalyticsEngineConfigurationData base;
  // The base Assign does no class check, so it takes the size from an engine class.
  base.Assign(source);
  EXPECT_EQ(base.Width, 320);
  // Cloning the base gives a base object, whose type is atNone.
  EXPECT_EQ(base.Clone()->GetEngineType(), atNone);
}

TEST(AnalyticsEngineConfiguration, AssignRefusesAnotherEngineTypesConfiguration) {
  TAnalyticsEngineConfigurationDataQuorvane quorvane;
  quorvane.Width = 320;
  TAnalyticsEngineConfigurationDataVCA vca;
  try {
    vca.Assign(quorvane);
    FAIL() << "assigned across engine types";
  } catch (const EInvalidConfigurationDataClass& e) {
    EXPECT_STREQ(e.what(), "Invalid configuration data class");
  }
  // The refusal comes before any copy, so the target's Width is untouched.
  EXPECT_EQ(vca.Width, 0);
  TAnalyticsEngineConfigurationData base;
  // A base object is not of the record class either, so the engine class refuses it.
  EXPECT_THROW(quorvane.Assign(base), EInvalidConfigurationDataClass);
}

}  // namespace
}  // namespace ostravix

// How the records read blocks that are partial, broken or hostile.
#include <gtest/gtest.h>

#include <functional>

#include "core/base/compression.h"
#include "model/tests/wire_block.h"
#include "server/configuration/tests/configuration_test_data.h"

namespace ostravix {
namespace {

// Builds a rectangle block with only the four side keys, without the corner blocks a serialized
// rectangle also writes. The readers below accept such a block as a whole rectangle.
TBytes RectBlock(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return WireBlock().Integer("Left", left).Integer("Top", top).Integer("Right", right).Integer("Bottom", bottom).Build();
}

TEST(ConfigurationReadingTest, BytesThatAreNotABlockReadAsDefaults) {
  // Three bytes that do not parse as a parameter block. The reader treats them like an empty block
  // and still returns true.
  const TBytes garbage = {0x02, 0xFF, 0xFF};
  TAnalyticsConfigurationDataVCA vca = FullVCAConfiguration();
  // Starting from a fully populated record shows that every field is reset to its default, not
  // merely left alone.
  EXPECT_TRUE(vca.Deserialize(garbage));
  TAnalyticsConfigurationDataVCA defaults;
  ASSERT_TRUE(defaults.Deserialize({}));
  EXPECT_TRUE(vca == defaults);
}

TEST(ConfigurationReadingTest, MistypedKeysReadAsTheirDefaults) {
  TAnalyticsVCATamper tamper;
  // ACT arrives as an Integer and TTM as a String, so both fall back to their defaults, false and
  // 20. The correctly typed TAR is still taken as 60.
  EXPECT_TRUE(tamper.Deserialize(WireBlock().Integer("ACT", 1).String("TTM", "7").Integer("TAR", 60).Build()));
  EXPECT_FALSE(tamper.Active);
  EXPECT_EQ(tamper.TamperTime, 20);
  EXPECT_EQ(tamper.TamperAreaPercent, 60);

  // A nested key of another type reads as the nested record's defaults.
  TAnalyticsVCAAdvanced advanced;
  // TRK as an Integer is not a nested block, so the tracker reads as if empty and ObjectHoldOnTime
  // keeps its default of 60.
  EXPECT_TRUE(advanced.Deserialize(WireBlock().Integer("TRK", 1).Build()));
  EXPECT_EQ(advanced.Tracker.ObjectHoldOnTime, 60);
}

TEST(ConfigurationReadingTest, EnumerationsKeepTheLowByteOfTheValueRead) {
  TAnalyticsVCAZone zone;
  // 257 keeps its low byte 1, expected to be caRed, and 258 keeps 2, expected to be azsPolygon.
  // 200 already fits in a byte, so it is kept unchanged even though no zone type has that value.
  ASSERT_TRUE(zone.Deserialize(WireBlock().Integer("CLR", 257).Integer("ZTP", 200).Integer("ZSL", 258).Build()));
  EXPECT_EQ(zone.Color, caRed);
  EXPECT_EQ(static_cast<int>(zone.ZoneType), 200);  // stored as read, beyond the values
  EXPECT_EQ(zone.ZoneStyle, azsPolygon);

  TAnalyticsVCASubCounter subCounter;
  // 0x10F keeps its low byte 0x0F, which is expected to be vcrRemovedObjects.
  ASSERT_TRUE(subCounter.Deserialize(WireBlock().Integer("ZID", 3).Integer("RTP", 0x10F).Build()));
  EXPECT_EQ(subCounter.RuleType, vcrRemovedObjects);
}

TEST(ConfigurationReadingTest, VCAZoneMissingAPointCoordinateFailsWithTheEarlierPointsRead) {
  // An active Presence rule is written after the points, so the test can show that the rules block
  // is never reached.
  TAnalyticsVCARules activeRules;
  activeRules.SetDefaults();
  activeRules.Presence.Active = true;
  TAnalyticsVCAZone zone;
  // CO announces two points but only PTX0 and PTY0 are present, so the read fails at PTX1.
  EXPECT_FALSE(zone.Deserialize(WireBlock()
                                    .Integer("ID", 4)
                                    .Integer("CO", 2)
                                    .Integer("XWR", 640)
                                    .Integer("PTX0", 11)
                                    .Integer("PTY0", 12)
                                    .Bytes("RLS", activeRules.Serialize())
                                    .Build()));
  EXPECT_EQ(zone.ID, 4);
  EXPECT_EQ(zone.XWidthRef, 640);
  // The vector was sized to CO before any point was read, so the unread second point stays {0, 0}.
  EXPECT_EQ(zone.Points, (TPointArray{{11, 12}, {0, 0}}));
  EXPECT_FALSE(zone.Rules.Presence.Active);  // the rules come after the points: never read

  // An X without its Y is kept, as the coordinates are read one by one.
  TAnalyticsQuorvaneZone quorvane;
  EXPECT_FALSE(quorvane.Deserialize(WireBlock().Integer("CO", 1).Integer("PTX0", 9).Build()));
  EXPECT_EQ(quorvane.Points, (TPointArray{{9, 0}}));
}

TEST(ConfigurationReadingTest, ClassObjectNeedsItsAreaThenItsSpeed) {
  const TBytes area = WireBlock().Integer("ALO", 1).Integer("AUP", 2).Build();
  const TBytes speed = WireBlock().Integer("SLO", 3).Integer("SUP", 4).Build();

  TAnalyticsVCAClassObject c;
  // AST is read before SST. With AST alone, the read fails only after NAM and the area have been
  // taken. A later read with SST but no AST fails before the speed is looked at.
  EXPECT_FALSE(c.Deserialize(WireBlock().String("NAM", "Carro").Bytes("AST", area).Build()));
  EXPECT_EQ(c.Name, "Carro");
  EXPECT_EQ(c.AreaSetting, (TAnalyticsVCAArea{1, 2}));

  EXPECT_FALSE(c.Deserialize(WireBlock().Bytes("SST", speed).Build()));
  EXPECT_EQ(c.SpeedSetting, (TAnalyticsVCASpeed{0, 200}));  // not read without an area

  EXPECT_TRUE(c.Deserialize(WireBlock().Bytes("AST", area).Bytes("SST", speed).Build()));
  // With both nested blocks present, the read succeeds and the speed is taken.
  EXPECT_EQ(c.SpeedSetting, (TAnalyticsVCASpeed{3, 4}));
}

TEST(ConfigurationReadingTest, RulesStopAtASizeObjectWithoutItsMaximum) {
  // OSZ holds only MIN, which fails the size object and with it the abandoned-objects rule,
  // although ACT was already read as true.
  const TBytes abandoned = WireBlock()
                               .Boolean("ACT", true)
                               .Bytes("OSZ", WireBlock().Bytes("MIN", RectBlock(0, 0, 2, 2)).Build())
                               .Build();
  const TBytes removed = WireBlock().Boolean("ACT", true).Integer("ATM", 99).Build();
  TAnalyticsQuorvaneRules rules;
  // FOJ fails first, so MOJ, written after it, is never read. The removed-objects rule keeps all
  // its defaults despite ATM 99.
  EXPECT_FALSE(rules.Deserialize(WireBlock().Bytes("FOJ", abandoned).Bytes("MOJ", removed).Build()));
  EXPECT_TRUE(rules.AbandonedObjectsRule.Active);
  TAnalyticsQuorvaneRuleRemovedObjects removedDefaults;
  removedDefaults.SetDefaults();
  EXPECT_EQ(rules.RemovedObjectsRule, removedDefaults);

  // "MIN" is read only after "MAX" decoded; a "MAX" block lacking a side fails it.
  TQuorvaneAnalyticsSizeObjects sizes;
  // MAX lacks Top, Right and Bottom, so the rectangle fails and the complete MIN block is left
  // unread.
  EXPECT_FALSE(sizes.Deserialize(WireBlock()
                                     .Bytes("MAX", WireBlock().Integer("Left", 1).Build())
                                     .Bytes("MIN", RectBlock(1, 1, 2, 2))
                                     .Build()));
  EXPECT_EQ(sizes.Min, TRect{});
  EXPECT_TRUE(sizes.Deserialize(
      WireBlock().Bytes("MAX", RectBlock(0, 0, 90, 80)).Bytes("MIN", RectBlock(0, 0, 9, 8)).Build()));
  EXPECT_EQ(sizes.Max, (TRect{0, 0, 90, 80}));
  EXPECT_EQ(sizes.Min, (TRect{0, 0, 9, 8}));
}

TEST(ConfigurationReadingTest, CompositeStopsAtTheFirstNestedRecordThatFails) {
  const TAnalyticsConfigurationDataVCA full = FullVCAConfiguration();
  TAnalyticsConfigurationDataVCA data;
  // ADV is absent and reads as its defaults, and TMP is read fully. ZNS claims one zone without
  // its ZN0 entry and fails there, so CNT and CSO after it are never read.
  EXPECT_FALSE(data.Deserialize(WireBlock()
                                    .Bytes("TMP", full.Tamper.Serialize())
                                    .Bytes("ZNS", WireBlock().Integer("CO", 1).Build())
                                    .Bytes("CNT", full.Counters.Serialize())
                                    .Bytes("CSO", WireBlock().Integer("CO", 0).Build())
                                    .Build()));
  EXPECT_EQ(data.Tamper, full.Tamper);
  // The zone array was already sized to 1 when the missing element failed the read.
  EXPECT_EQ(data.Zones.Zones.size(), 1u);
  EXPECT_TRUE(data.Counters.Counters.empty());
  EXPECT_EQ(data.ClassObjects.ClassObjects.size(), 3u);  // the defaults, not the block's none
}

TEST(ConfigurationReadingTest, ArrayStopsAtTheFirstMissingElementLeavingTheRestZeroed) {
  const TAnalyticsConfigurationDataQuorvane full = FullQuorvaneConfiguration();
  TAnalyticsQuorvaneZones zones;
  // CO is 3 with ZN0 present, ZN1 missing and an empty ZN2. Reading stops at ZN1, so slots 1 and 2
  // of the pre-sized array keep value-initialized zones.
  EXPECT_FALSE(zones.Deserialize(
      WireBlock().Integer("CO", 3).Bytes("ZN0", full.Zones.Zones[0].Serialize()).Bytes("ZN2", {}).Build()));
  ASSERT_EQ(zones.Zones.size(), 3u);
  EXPECT_EQ(zones.Zones[0], full.Zones.Zones[0]);
  EXPECT_EQ(zones.Zones[1], TAnalyticsQuorvaneZone{});
  EXPECT_EQ(zones.Zones[2], TAnalyticsQuorvaneZone{});
}

TEST(ConfigurationReadingTest, QuorvaneZoneKeepsItsReferenceSizeThroughTheDefaults) {
  TAnalyticsQuorvaneZone zone = FullQuorvaneConfiguration().Zones.Zones[0];
  // The defaults listing gives XWR 0, yet the configured 704 by 576 survives SetDefaults. A later
  // read without YHR also keeps 576 while taking the new XWR.
  zone.SetDefaults();
  EXPECT_EQ(zone.ID, 0);
  EXPECT_TRUE(zone.Points.empty());
  EXPECT_EQ(zone.XWidthRef, 704);
  EXPECT_EQ(zone.YHeightRef, 576);
  EXPECT_TRUE(zone.Deserialize(WireBlock().Integer("XWR", 320).Build()));
  EXPECT_EQ(zone.XWidthRef, 320);
  EXPECT_EQ(zone.YHeightRef, 576);
}

TEST(ConfigurationReadingTest, CounterPositionThatIsMissingOrBrokenStaysEmpty) {
  const struct {
    const char* name;
    TBytes block;
    TRect position;
  } cases[] = {
      {"missing", WireBlock().Integer("ID", 3).Build(), {}},
      {"not a rectangle", WireBlock().Integer("ID", 3).Bytes("POS", {1, 2, 3}).Build(), {}},
      {"lacking a side",
       WireBlock().Integer("ID", 3).Bytes("POS", WireBlock().Integer("Left", 5).Integer("Top", 6).Build()).Build(),
       {}},
      {"whole", WireBlock().Integer("ID", 3).Bytes("POS", RectBlock(5, 6, 7, 8)).Build(), {5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAnalyticsVCACounter counter;
    // A POS that is absent, not a block, or missing a side leaves Position empty instead of
    // failing the counter, so every case reads successfully with ID 3.
    EXPECT_TRUE(counter.Deserialize(c.block));
    EXPECT_EQ(counter.ID, 3);
    EXPECT_EQ(counter.Position, c.position);
  }
}

// Every array of a configuration, each read from a block holding only its count.
struct ArrayCase {
  const char* name;
  std::function<bool(const TBytes&)> readEmpties;  // true when the array is empty afterwards
};

// Binds a record type and a pointer to one of its vector members. The lambda defaults the record,
// expects the read to fail, and reports whether that vector ended up empty.
template <class R, class A>
ArrayCase ArrayOf(const char* name, A R::*array) {
  return {name, [array](const TBytes& block) {
            R record;
            record.SetDefaults();
            EXPECT_FALSE(record.Deserialize(block));
            return (record.*array).empty();
          }};
}

const ArrayCase kArrays[] = {
    ArrayOf("VCA zones", &TAnalyticsVCAZones::Zones),
    ArrayOf("VCA points", &TAnalyticsVCAZone::Points),
    ArrayOf("track objects", &TAnalyticsVCAObjectsClass::TrackObjs),
    ArrayOf("sub-counters", &TAnalyticsVCASubCounters::SubCounters),
    ArrayOf("counters", &TAnalyticsVCACounters::Counters),
    ArrayOf("classes", &TAnalyticsVCAClassObjects::ClassObjects),  // emptied, not the three defaults
    ArrayOf("QRVAnalytics zones", &TAnalyticsQuorvaneZones::Zones),
    ArrayOf("QRVAnalytics points", &TAnalyticsQuorvaneZone::Points),
};

TEST(ConfigurationReadingTest, CountsOutOfBoundsFailAtOnceWithAnEmptyArray) {
  // -1 is negative and 2000000000 is far beyond any block. Each count, for every array, must fail
  // at once and leave the array empty.
  for (int32_t count : {-1, 2, 2000000000}) {  // 2: more than the block's one parameter
    for (const ArrayCase& c : kArrays) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(count));
      EXPECT_TRUE(c.readEmpties(WireBlock().Integer("CO", count).Build()));
    }
  }
}

// Sub-counter lists of n empty elements: each element reads as zone 0, no rule.
TBytes SubCounterList(int32_t count, int32_t elements) {
  WireBlock block;
  block.Integer("CO", count);
  for (int32_t i = 0; i < elements; ++i) block.Bytes("SUB" + std::to_string(i), {});
  return block.Build();
}

TEST(ConfigurationReadingTest, CountsStopAtTheCeilingEvenWithinTheirBlock) {
  TAnalyticsVCASubCounters list;
  // A count equal to kMaxConfigurationEntries, with every element present, is accepted. One more
  // is rejected even though all its elements are in the block, so the ceiling is enforced apart
  // from the block's size.
  EXPECT_TRUE(list.Deserialize(SubCounterList(kMaxConfigurationEntries, kMaxConfigurationEntries)));
  EXPECT_EQ(list.SubCounters.size(), static_cast<size_t>(kMaxConfigurationEntries));

  EXPECT_FALSE(list.Deserialize(SubCounterList(kMaxConfigurationEntries + 1, kMaxConfigurationEntries + 1)));
  // The failing read also clears the list filled by the previous successful read.
  EXPECT_TRUE(list.SubCounters.empty());
}

// Event actions: "EAC" always, the old-format text "AAC" when "EAC" holds nothing.

TEST(ConfigurationEventActionsTest, OldFormatTextAloneIsConverted) {
  TAnalyticsVCARuleStopped rule;
  // Only AAC is given, compressed and base64-encoded. It is converted into event actions, and the
  // missing STM keeps its default of 5.
  ASSERT_TRUE(rule.Deserialize(
      WireBlock().Boolean("ACT", true).String("AAC", CompressTextToBase64(OldMessageText("parou"))).Build()));
  EXPECT_TRUE(rule.Active);
  EXPECT_EQ(rule.EventActions, MessageActions("parou"));
  EXPECT_EQ(rule.StoppedTime, 5);
}

TEST(ConfigurationEventActionsTest, NonEmptyNewFormatWinsOverTheOldText) {
  TAnalyticsVCATamper tamper;
  // Both keys are present: the non-empty EAC is used and AAC is ignored.
  ASSERT_TRUE(tamper.Deserialize(WireBlock()
                                     .Bytes("EAC", MessageActions("novo").Serialize())
                                     .String("AAC", CompressTextToBase64(OldMessageText("antigo")))
                                     .Build()));
  EXPECT_EQ(tamper.EventActions, MessageActions("novo"));

  // An empty "EAC" leaves the old text to the converter.
  ASSERT_TRUE(tamper.Deserialize(
      WireBlock().Bytes("EAC", {}).String("AAC", CompressTextToBase64(OldMessageText("antigo"))).Build()));
  EXPECT_EQ(tamper.EventActions, MessageActions("antigo"));
}

TEST(ConfigurationEventActionsTest, OldTextThatDoesNotConvertFailsWithTheEarlierKeysRead) {
  // A packed old-format text that the converter does not accept.
  const String badOutput =
      Pack({"SA:" + Pack({"AT:1", "DSA:" + Pack({"CO:1", "REG0:" + Pack({"NO:io", "TP:x", "ID:o"})})})});
  TAnalyticsQuorvaneRuleAbandonedObjects rule;
  // ACT and RTM come before AAC in reading order and are kept when the conversion fails.
  EXPECT_FALSE(rule.Deserialize(WireBlock()
                                    .Boolean("ACT", true)
                                    .Integer("RTM", 9)
                                    .Bytes("OSZ", WireBlock()
                                                      .Bytes("MAX", RectBlock(0, 0, 50, 50))
                                                      .Bytes("MIN", RectBlock(0, 0, 5, 5))
                                                      .Build())
                                    .String("AAC", CompressTextToBase64(badOutput))
                                    .Build()));
  EXPECT_TRUE(rule.Active);
  EXPECT_EQ(rule.RearmTime, 9);
  EXPECT_EQ(rule.ObjectSize, TQuorvaneAnalyticsSizeObjects{});  // read after the actions: never
}

TEST(ConfigurationEventActionsTest, AbandonedRuleReadsTheActionsBeforeTheSizesAndAnswersForTheSizes) {
  TAnalyticsQuorvaneRuleAbandonedObjects rule;
  // OSZ lacks MAX, so the rule fails. EAC is read before the sizes, so the actions are already
  // taken when the failure comes from the size object.
  EXPECT_FALSE(rule.Deserialize(WireBlock()
                                    .Bytes("OSZ", WireBlock().Bytes("MIN", RectBlock(0, 0, 5, 5)).Build())
                                    .Bytes("EAC", MessageActions("x").Serialize())
                                    .Build()));
  EXPECT_EQ(rule.EventActions, MessageActions("x"));
}

class OldTextPastTheCapTest : public testing::Test {
protected:
  // Lowers the decompression cap to 1024 so that a 4096-character old text exceeds it. The
  // destructor restores the default for later tests.
  OldTextPastTheCapTest() { SetMaxDecompressedSize(1024); }
  ~OldTextPastTheCapTest() override { SetMaxDecompressedSize(kDefaultMaxDecompressedSize); }
};

TEST_F(OldTextPastTheCapTest, GivesTheEmptySetAndTrue) {
  const String old = OldMessageText(String(4096, 'm'));
  TAnalyticsQuorvaneRuleRemovedObjects rule;
  // Past the cap, the read still succeeds and ATM is kept. The actions equal what an empty old
  // text converts to.
  ASSERT_TRUE(rule.Deserialize(WireBlock().Integer("ATM", 7).String("AAC", CompressTextToBase64(old)).Build()));
  EXPECT_EQ(rule.AlarmTime, 7);
  TEventActions emptyConverted;
  ASSERT_TRUE(emptyConverted.Deserialize("", false));
  EXPECT_EQ(rule.EventActions, emptyConverted);
}

}  // namespace
}  // namespace ostravix

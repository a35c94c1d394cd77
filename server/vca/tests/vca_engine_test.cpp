// The VCA engine against our stand-in SDK: what it sends when a session is initialized
// (read back from the stand-in's call log), the channel id pool, counters, the binding's
// load-time checks and the engine's refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/base/library_init.h"
#include "server/service/engine_libraries.h"
#include "server/vca/tests/vca_test_support.h"

namespace ostravix {
namespace {

using testing_support::ControlCodes;
using testing_support::DefaultVCAConfig;
using testing_support::MakeZone;
using testing_support::SentRecords;
using testing_support::Sub;

class VCAEngineConfigurationTest : public testing_support::VCAEngineTest {};

// The open call is the channel's first log entry. Its 144-byte record must equal this image byte
// for byte: zeros everywhere except the little-endian fields put below.
TEST_F(VCAEngineConfigurationTest, OpenRecordCarriesTheFixedValuesAndTheAnalysisSize) {
  TAnalyticsEngineVCA& engine = Initialized(DefaultVCAConfig());
  const auto log = sdk.Log(engine.ChannelID());
  ASSERT_FALSE(log.empty());
  ASSERT_EQ(log[0].Call, VCA5_CALL_OPEN);
  ASSERT_EQ(log[0].RecordSize, 144u);

  std::array<uint8_t, 144> expected{};
  const auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), expected.begin() + std::ptrdiff_t(at));
  };
  // Multi-byte fields are stored low byte first, so 983400 (0x000F0168) is written as 68 01 0F 00.
  put(0, {2, 0, 0, 0});
  put(4, {17, 0, 0, 0});
  put(8, {0x68, 0x01, 0x0F, 0x00});  // 240 x 4096 + 360
  put(12, {0xC4, 0x09, 0, 0});       // 2500
  put(16, {1, 0, 0, 0});
  put(88, {0x68, 0x01});  // 360
  put(90, {0xF0, 0x00});  // 240
  EXPECT_EQ(0, std::memcmp(log[0].Record, expected.data(), expected.size()));
  // The analysis size in the record, 360 × 240 at bytes 88 and 90, is also the size the engine
  // reports.
  EXPECT_EQ(engine.Configuration()->Width, 360);
  EXPECT_EQ(engine.Configuration()->Height, 240);
}

TEST_F(VCAEngineConfigurationTest, InitializeSendsEveryRecordInItsOrder) {
  auto config = DefaultVCAConfig();
  auto zone1 = MakeZone(1, {{10, 10}, {100, 10}, {100, 100}});
  zone1.Rules.Presence.Active = true;
  zone1.Rules.Loitering.Active = true;
  auto zone2 = MakeZone(2, {{0, 0}, {50, 50}}, 360, 240, azsTripwire);
  zone2.Rules.Enter.Active = true;
  config.Zones.Zones = {zone1, zone2};
  TAnalyticsVCACounter counter;
  counter.SetDefaults();
  counter.ID = 3;
  config.Counters.Counters = {counter};

  TAnalyticsEngineVCA& engine = Initialized(config);
  const auto log = sdk.Log(engine.ChannelID());
  // The whole sequence of control codes is compared, so any change in the order in which the
  // engine sends its records breaks this check.
  EXPECT_EQ(ControlCodes(log), (std::vector<uint32_t>{262, 277, 272, 281, 267, 275, 270, 269, 269, 269, 258, 257, 257,
                                                      260, 259, 259, 259, 263}));
  for (const TVCA5LogEntry& e : log) {
    // Three of the codes carry 4095 as their first parameter; code 267 carries the analysis size
    // as its second and third.
    if (e.Code == 258 || e.Code == 260 || e.Code == 270) { EXPECT_EQ(e.P[0], 4095u) << e.Code; }
    if (e.Code == 267) {
      EXPECT_EQ(e.P[1], 360u);
      EXPECT_EQ(e.P[2], 240u);
    }
    if (e.Code == 272) { EXPECT_EQ(e.P[0], 5u); }  // RetriggerTime's default
    if (e.Code == 277) { EXPECT_EQ(e.P[0], 0u); }
  }
  // The single clock record must carry the fixture's fake clock, so the engine takes its time from
  // that clock.
  const auto clock = SentRecords<TVCAClockRecord>(log, VCA5_SET_CLOCK);
  ASSERT_EQ(clock.size(), 1u);
  EXPECT_EQ(clock[0].Seconds, uint32_t(this->clock.UnixSeconds()));
  EXPECT_EQ(clock[0].Reserved, 0u);
}

TEST_F(VCAEngineConfigurationTest, OptionRecordsCarryTheConfiguration) {
  auto config = DefaultVCAConfig();
  config.Advanced.Tracker.MinimumObjectSize = 33;
  config.Advanced.Tracker.ObjectHoldOnTime = 44;
  config.Advanced.Tracker.DetectionPoint = tdpMidbottom;
  config.Advanced.Features.AbRmObjects = false;
  config.Tamper.Active = true;
  config.Tamper.TamperTime = 7;
  config.Tamper.TamperAreaPercent = 65;
  config.Tamper.ChangeLights = true;
  config.CameraCalibration.Height = 2;
  config.CameraCalibration.HeightUnits = 1;
  config.CameraCalibration.SpeedUnits = 1;
  config.CameraCalibration.Pan = 12.5;

  const auto log = sdk.Log(Initialized(config).ChannelID());
  // at(0) throws when no such record was sent, which fails the test instead of reading past the
  // vector.
  const auto tracker = SentRecords<TVCATrackerRecord>(log, VCA5_TRACKER).at(0);
  EXPECT_EQ(tracker.MinimumObjectSize, 33u);
  EXPECT_EQ(tracker.ObjectHoldOnTime, 44u);
  // AbRmObjects set to false arrives as 0, and tdpMidbottom arrives as 2.
  EXPECT_EQ(tracker.AbandonedRemoved, 0u);
  EXPECT_EQ(tracker.ObjectTracking, 1u);
  EXPECT_EQ(tracker.CountingLine, 1u);
  EXPECT_EQ(tracker.DetectionPoint, 2u);
  const auto tamper = SentRecords<TVCATamperRecord>(log, VCA5_TAMPER).at(0);
  EXPECT_EQ(tamper.Enabled, 1u);
  EXPECT_EQ(tamper.TamperTime, 7u);
  EXPECT_EQ(tamper.TamperAreaPercent, 65u);
  EXPECT_EQ(tamper.ChangeLights, 1u);
  const auto calibration = SentRecords<TVCACalibrationRecord>(log, VCA5_CALIBRATION).at(0);
  EXPECT_FLOAT_EQ(calibration.Height, float(2 * 3.2808399));  // feet when HeightUnits is not 0
  EXPECT_FLOAT_EQ(calibration.Tilt, 30);
  EXPECT_FLOAT_EQ(calibration.FieldOfView, 40);
  EXPECT_EQ(calibration.Fixed, 2u);
  EXPECT_EQ(calibration.HeightUnits, 1u);
  EXPECT_EQ(calibration.SpeedUnits, 1u);
  EXPECT_FLOAT_EQ(calibration.Pan, 12.5f);
}

TEST_F(VCAEngineConfigurationTest, EnabledObjectClassesAreSentWithTheirNames) {
  auto config = DefaultVCAConfig();
  config.ClassObjects.ClassObjects[1].Enable = false;
  config.ClassObjects.ClassObjects[2].Name = std::string(254, 'a') + "é";  // é would end past byte 255
  const auto classes = SentRecords<TVCAClassRecord>(sdk.Log(Initialized(config).ChannelID()), VCA5_ADD_CLASS);
  // Class 1 is disabled, so only classes 0 and 2 are sent, in configuration order.
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].ClsObjectId, 0);
  EXPECT_EQ(classes[0].AreaLo, 5);
  EXPECT_EQ(classes[0].AreaUp, 20);
  EXPECT_EQ(classes[0].SpeedUp, 20);
  EXPECT_STREQ(classes[0].Name, "Pessoa");
  EXPECT_EQ(classes[1].ClsObjectId, 2);
  EXPECT_EQ(std::string(classes[1].Name), std::string(254, 'a'));
}

// One case: the zone's reference size, its single configured point, and the X and Y expected in
// the zone record.
struct ZonePointCase {
  int32_t RefW, RefH;
  TPoint Point;
  uint16_t X, Y;
};

TEST_F(VCAEngineConfigurationTest, ZonePointsAreScaledToSdkUnits) {
  const ZonePointCase cases[] = {
      {720, 480, {360, 240}, 32858, 32904},  // 180 x 65535 div 359, 120 x 65535 div 239
      {360, 240, {0, 0}, 0, 0},
      {360, 240, {359, 239}, 65535, 65535},
      {360, 240, {720, 480}, 65535, 65535},  // past the picture: at most 65535
      {360, 240, {-10, -1}, 65535, 65535},   // negative comes out as 65535
      {180, 120, {90, 60}, 32858, 32904},
  };
  auto config = DefaultVCAConfig();
  // Each case becomes a one-point tripwire zone whose ID is its position, so the zone records come
  // back in case order.
  for (const ZonePointCase& c : cases) {
    config.Zones.Zones.push_back(MakeZone(int32_t(config.Zones.Zones.size()), {c.Point}, c.RefW, c.RefH,
                                               azsTripwire));
  }
  const auto zones = SentRecords<TVCAZoneRecord>(sdk.Log(Initialized(config).ChannelID()), VCA5_ADD_ZONE);
  ASSERT_EQ(zones.size(), std::size(cases));
  for (size_t i = 0; i < zones.size(); ++i) {
    EXPECT_EQ(zones[i].PointCount, 1u);
    EXPECT_EQ(zones[i].Points[0].X, cases[i].X) << i;
    EXPECT_EQ(zones[i].Points[0].Y, cases[i].Y) << i;
  }
}

TEST_F(VCAEngineConfigurationTest, ZoneRecordsCloseAndCutTheirPolygons) {
  TPointArray many;
  // 45 points, more than a zone record holds.
  for (int i = 0; i < 45; ++i) many.push_back({i, i});
  auto config = DefaultVCAConfig();
  config.Zones.Zones = {MakeZone(1, many), MakeZone(2, many, 360, 240, azsTripwire),
                             MakeZone(3, {{0, 0}, {359, 0}, {359, 239}}), MakeZone(4, {})};
  config.Zones.Zones[2].ZoneType = vztNonDetection;
  config.Zones.Zones[3].ZoneStyle = azsNotDefined;
  config.Zones.Zones[3].XWidthRef = 0;  // no points, nothing to scale
  config.Zones.Zones[0].Name = "Pátio";

  TAnalyticsEngineVCA& engine = Initialized(config);
  const auto zones = SentRecords<TVCAZoneRecord>(sdk.Log(engine.ChannelID()), VCA5_ADD_ZONE);
  ASSERT_EQ(zones.size(), 4u);
  // 39 points and the closing one.
  EXPECT_EQ(zones[0].PointCount, 40u);
  // The expected value comes from the engine's own ToVCAUnits, so this checks which points are
  // kept, not the scaling itself.
  EXPECT_EQ(zones[0].Points[38].X, ToVCAUnits(38, 360));
  // A polygon is closed by repeating its first point, which is why only 39 of its own points fit.
  EXPECT_EQ(zones[0].Points[39].X, zones[0].Points[0].X);
  EXPECT_EQ(zones[0].ZoneStyle, VCA5_STYLE_POLYGON);
  EXPECT_EQ(zones[0].ZoneType, VCA5_ZONE_DETECTION);
  EXPECT_STREQ(zones[0].Name, "Pátio");
  // A tripwire keeps its first 40.
  EXPECT_EQ(zones[1].PointCount, 40u);
  EXPECT_EQ(zones[1].Points[39].X, ToVCAUnits(39, 360));
  EXPECT_EQ(zones[1].ZoneStyle, VCA5_STYLE_TRIPWIRE);
  // The three-point zone gains a closing fourth point equal to its first, whose Y is 0.
  EXPECT_EQ(zones[2].PointCount, 4u);
  EXPECT_EQ(zones[2].Points[3].Y, 0);
  EXPECT_EQ(zones[2].ZoneType, VCA5_ZONE_NON_DETECTION);
  EXPECT_EQ(zones[3].PointCount, 0u);
  EXPECT_EQ(zones[3].ZoneStyle, VCA5_STYLE_OTHER);

  // The client sees the detection zones, in the reference size of the first.
  const TAnalyticsZoneList& shown = engine.AnalyticsZones();
  // Zone 3 is a non-detection zone and is not shown. The shown zones keep all their configured
  // points (45), not the cut copy sent to the SDK.
  ASSERT_EQ(shown.Count(), 3);
  EXPECT_EQ(shown[0]->ID, 1);
  EXPECT_EQ(shown[0]->Position.size(), 45u);
  EXPECT_EQ(shown[2]->ID, 4);
  EXPECT_EQ(shown.Width, 360);
  EXPECT_EQ(shown.Height, 240);
}

TEST_F(VCAEngineConfigurationTest, RulesAreNumberedAcrossZonesInTheSdkOrder) {
  auto config = DefaultVCAConfig();
  auto zone1 = MakeZone(1, {{0, 0}, {10, 10}, {0, 10}});
  zone1.Rules.Loitering.Active = true;
  zone1.Rules.Loitering.LoiteringTime = 33;
  zone1.Rules.Presence.Active = true;
  zone1.ClassObject.Logic = vclExclude;
  zone1.ClassObject.TrackObjs = {0, 65};
  auto zone2 = MakeZone(2, {{0, 0}, {10, 10}, {0, 10}});
  zone2.Rules.Enter.Active = true;
  config.Zones.Zones = {zone1, zone2};

  TAnalyticsEngineVCA& engine = Initialized(config);
  const auto rules = SentRecords<TVCARule>(sdk.Log(engine.ChannelID()), VCA5_ADD_RULE);
  ASSERT_EQ(rules.size(), 3u);
  // Each triple is {RuleID, RuleType, ZoneId}. IDs run 0, 1, 2 across both zones, and within zone
  // 1 presence (type 1) comes before loitering (type 7).
  const std::array<std::array<uint32_t, 3>, 3> expected{{{0, 1, 1}, {1, 7, 1}, {2, 2, 2}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rules[i].RuleID, expected[i][0]);
    EXPECT_EQ(rules[i].RuleType, expected[i][1]);
    EXPECT_EQ(rules[i].ZoneId, expected[i][2]);
  }
  EXPECT_EQ(rules[1].RuleDataEx.Timer.TimeThreshold, 33u);
  // With exclusion, class ids 0 and 65 are sent as 64 and 1 + 64.
  EXPECT_EQ(rules[0].TotalTrkObjs, 2);
  EXPECT_EQ(rules[0].TrkObjs[0], 64);
  EXPECT_EQ(rules[0].TrkObjs[1], 1 + 64);
  EXPECT_EQ(rules[2].TotalTrkObjs, 0);
  // LastID is the highest rule ID. LocateRuleType gives the type of a rule ID, and 20 for an ID
  // that has no rule. Locate finds rule 2 for (2, 2) and -1 for (2, 1).
  EXPECT_EQ(engine.Rules().LastID(), 2);
  EXPECT_EQ(engine.Rules().LocateRuleType(1), 7);
  EXPECT_EQ(engine.Rules().LocateRuleType(9), 20);
  EXPECT_EQ(engine.Rules().Locate(2, 2), 2);
  EXPECT_EQ(engine.Rules().Locate(2, 1), -1);
}

TEST_F(VCAEngineConfigurationTest, RuleDataComesFromEachRulesSettings) {
  auto zone = MakeZone(1, {{0, 0}, {10, 10}, {0, 10}});
  TAnalyticsVCARules& r = zone.Rules;
  r.DirectionFilter.Active = true;
  r.DirectionFilter.Direction = 90;
  r.DirectionFilter.AcceptanceAngle = 45;
  r.Tailgating.Active = true;
  r.Tailgating.Trigger = vttLine;
  r.Tailgating.Threshold = 3;
  r.SpeedFilter.Active = true;
  r.SpeedFilter.LowerBound = 4;
  r.SpeedFilter.UpperBound = 90;
  r.CountingLine.DirectionA = r.CountingLine.DirectionB = true;
  r.CountingLine.Width = 10;
  r.CountingLine.ShadowFilter = true;
  r.AbandonedObjects.Active = true;
  r.AbandonedObjects.AbandonedTime = 8;
  r.RemovedObjects.Active = true;
  r.Stopped.Active = true;
  auto config = DefaultVCAConfig();
  config.Zones.Zones = {zone};

  const auto rules = SentRecords<TVCARule>(sdk.Log(Initialized(config).ChannelID()), VCA5_ADD_RULE);
  std::vector<uint16_t> types;
  for (const TVCARule& rule : rules) types.push_back(rule.RuleType);
  // The rules come in this fixed order whatever order the settings were made in; the rules' data
  // checks below rely on these positions.
  EXPECT_EQ(types, (std::vector<uint16_t>{6, 8, 9, 11, 13, 14, 12, 15}));
  EXPECT_EQ(rules[0].RuleDataEx.Timer.TimeThreshold, 5u);  // StoppedTime's default
  // An acceptance angle of 45° is split around the direction, in tenths of a degree: (90 − 22.5) ×
  // 10 = 675 and (90 + 22.5) × 10 = 1125.
  EXPECT_EQ(rules[1].RuleDataEx.Direction.StartAngle, 675);
  EXPECT_EQ(rules[1].RuleDataEx.Direction.FinishAngle, 1125);
  EXPECT_EQ(rules[2].RuleDataEx.Speed.SpeedLo, 4);
  EXPECT_EQ(rules[2].RuleDataEx.Speed.SpeedUp, 90);
  EXPECT_EQ(rules[3].RuleDataEx.Timer.TimeThreshold, 3u);
  // The vttLine trigger is sent as Flags 1.
  EXPECT_EQ(rules[3].RuleDataEx.Timer.Flags, 1);
  EXPECT_EQ(rules[4].RuleDataEx.LineCounter.CalibrationWidth, 6554u);
  // With both directions on, rule 5 is the second counting line, and it carries the shadow filter
  // too.
  EXPECT_EQ(rules[5].RuleDataEx.LineCounter.ShadowFilterEnabled, 1u);
  EXPECT_EQ(rules[6].RuleDataEx.Timer.TimeThreshold, 8u);
  // The removed-objects rule sets no time here, yet its record carries 20.
  EXPECT_EQ(rules[7].RuleDataEx.Timer.TimeThreshold, 20u);
}

TEST(VCARuleRecordsTest, CountingLineWidthRoundsHalvesToEven) {
  // A width of 10 gives 10 × 65535 / 100 = 6553.5, which rounds to the even 6554. A width of 30
  // gives 19660.5, which rounds to 19660. A width of 6.1 gives 3997.6, which rounds to 3998.
  // Negative widths become 0, and 1e300 stops at the largest uint32.
  const std::pair<double, uint32_t> cases[] = {{10, 6554}, {30, 19660}, {6.1, 3998}, {0, 0}, {-5, 0}, {1e300, 4294967295u}};
  for (const auto& [width, expected] : cases) {
    auto zone = MakeZone(1, {});
    zone.Rules.CountingLine.DirectionA = true;
    zone.Rules.CountingLine.Width = width;
    // The counting line is the zone's only active rule, so it is rule 0 of what MakeVCAZoneRules
    // returns.
    EXPECT_EQ(MakeVCAZoneRules(zone, 0).at(0).RuleDataEx.LineCounter.CalibrationWidth, expected) << width;
    // Without calibration the width is sent as 0 whatever its value.
    zone.Rules.CountingLine.UseCalibration = false;
    EXPECT_EQ(MakeVCAZoneRules(zone, 0).at(0).RuleDataEx.LineCounter.CalibrationWidth, 0u);
  }
}

TEST(VCARuleRecordsTest, NamesAreCutOnACharacterBoundary) {
  char name[8];
  CopyVCAName("abcdefgh", name);
  EXPECT_STREQ(name, "abcdefg");
  // The 8-byte buffer holds 7 bytes plus the terminator. 5 + 3 bytes would not fit, and a UTF-8
  // sequence is never split, so the whole € is dropped.
  CopyVCAName("abcde€", name);  // € takes 3 bytes: only 7 fit
  EXPECT_STREQ(name, "abcde");
  CopyVCAName("ab", name);
  EXPECT_STREQ(name, "ab");
  EXPECT_EQ(name[7], 0);
}

TEST_F(VCAEngineConfigurationTest, SubCountersNameTheirRulesByIndex) {
  auto zone1 = MakeZone(1, {{0, 0}, {10, 10}, {0, 10}});
  zone1.Rules.Presence.Active = true;
  zone1.Rules.AbandonedObjects.Active = true;
  auto zone2 = MakeZone(2, {{0, 0}, {10, 10}, {0, 10}});
  zone2.Rules.CountingLine.DirectionB = true;
  TAnalyticsVCACounter counter;
  counter.SetDefaults();
  counter.ID = 9;
  // The rules are numbered zone 1 presence 0, zone 1 abandoned 1, and zone 2 counting line B 2. A
  // sub counter whose zone has no rule of its type, as with exit here or vcrNone, gets rule 65535.
  counter.SubCountersIncrement.SubCounters = {Sub(2, vcrCountingLineB), Sub(1, vcrExit)};
  counter.SubCountersDecrement.SubCounters = {Sub(1, vcrAbandonedObjects)};
  counter.SubCountersInstant.SubCounters = {Sub(1, vcrPresence), Sub(1, vcrNone)};
  TAnalyticsVCACounter full = counter;
  full.ID = 10;
  full.SubCountersIncrement.SubCounters.assign(25, Sub(1, vcrPresence));
  auto config = DefaultVCAConfig();
  config.Zones.Zones = {zone1, zone2};
  config.Counters.Counters = {counter, full};

  TAnalyticsEngineVCA& engine = Initialized(config);
  const auto counters = SentRecords<TVCACounter>(sdk.Log(engine.ChannelID()), VCA5_ADD_COUNTER);
  ASSERT_EQ(counters.size(), 2u);
  EXPECT_EQ(counters[0].CounterId, 9);
  ASSERT_EQ(counters[0].NumSubCounters, 5);
  // Each pair is {Kind, RuleId}. As asserted here, increments are kind 1, decrements kind 2 and
  // instants kind 8, listed in that group order.
  const std::array<std::pair<uint16_t, uint16_t>, 5> expected{{{1, 2}, {1, 65535}, {2, 1}, {8, 0}, {8, 65535}}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(counters[0].SubCounters[i].Kind, expected[i].first) << i;
    EXPECT_EQ(counters[0].SubCounters[i].RuleId, expected[i].second) << i;
  }
  // The 25 increments are cut to 20 sub counters.
  EXPECT_EQ(counters[1].NumSubCounters, 20);
  EXPECT_EQ(counters[1].CounterName[0], 0);
}

TEST(VCARuleRecordsTest, ConfiguredRuleTypesMapToSdkRuleTypes) {
  const std::pair<TAnalyticsVCARuleType, int32_t> cases[] = {
      {vcrNone, 20},          {vcrPresence, 1},      {vcrDwell, 7},          {vcrArea, 10},
      {vcrTailgating, 11},    {vcrCountingLineA, 13}, {vcrCountingLineB, 14}, {vcrAbandonedObjects, 12},
      {vcrRemovedObjects, 15}, {TAnalyticsVCARuleType(40), 20}};
  // Any value outside the listed ones, such as 40, falls to 20, the same as vcrNone.
  for (const auto& [type, sdk] : cases) EXPECT_EQ(VCARuleTypeOf(type), sdk) << int(type);
}

TEST_F(VCAEngineConfigurationTest, ZoneWithoutReferenceSizeIsLeftOutWithItsRules) {
  auto config = DefaultVCAConfig();
  auto broken = MakeZone(7, {{10, 10}, {20, 20}, {10, 20}}, 0, 240);
  broken.Rules.Presence.Active = true;
  auto good = MakeZone(8, {{10, 10}, {20, 20}, {10, 20}});
  good.Rules.Presence.Active = true;
  config.Zones.Zones = {broken, good};
  // 4000 more zones with a width of 0, so the left-out count and the ID list both overflow a short
  // message.
  for (int32_t id = 100; id < 4100; ++id) config.Zones.Zones.push_back(MakeZone(id, {{10, 10}, {20, 20}, {10, 20}}, 0, 240));
  TAnalyticsVCACounter counter;
  counter.SetDefaults();
  counter.ID = 1;
  counter.SubCountersIncrement.SubCounters = {Sub(7, vcrPresence), Sub(8, vcrPresence)};
  config.Counters.Counters = {counter};

  // NewEngine is used instead of Initialized so that stderr is captured around Initialize alone.
  TAnalyticsEngineVCA& engine = NewEngine();
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine.Initialize(testing_support::Wrap(config).get()), aeOK);
  const std::string err = testing::internal::GetCapturedStderr();
  // One line for the 4001 zones left out.
  EXPECT_EQ(err, "VCA engine: 4001 zones left out, their reference width or height is 0: IDs 7, 100, 101, 102, "
                 "103 and 3996 more\n");

  const auto log = sdk.Log(engine.ChannelID());
  const auto zones = SentRecords<TVCAZoneRecord>(log, VCA5_ADD_ZONE);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].ZoneId, 8);
  const auto rules = SentRecords<TVCARule>(log, VCA5_ADD_RULE);
  ASSERT_EQ(rules.size(), 1u);
  // The dropped zone's rule is not numbered, so the good zone's rule is 0.
  EXPECT_EQ(rules[0].RuleID, 0u);
  EXPECT_EQ(rules[0].ZoneId, 8);
  const auto counters = SentRecords<TVCACounter>(log, VCA5_ADD_COUNTER);
  // Zone 7's rule was left out, so its sub counter gets 65535, and zone 8's presence rule is 0.
  EXPECT_EQ(counters.at(0).SubCounters[0].RuleId, 65535);
  EXPECT_EQ(counters.at(0).SubCounters[1].RuleId, 0);
  ASSERT_EQ(engine.AnalyticsZones().Count(), 1);
  EXPECT_EQ(engine.AnalyticsZones()[0]->ID, 8);
}

class VCAEngineChannelTest : public testing_support::VCAEngineTest {};

TEST_F(VCAEngineChannelTest, ChannelIdsAreTheSmallestFreeOnes) {
  const auto config = DefaultVCAConfig();
  // This engine is held outside the fixture so that it can be destroyed mid-test. It takes channel
  // 0, and the fixture's engine takes 1.
  auto first = std::make_unique<TAnalyticsEngineVCA>();
  ASSERT_EQ(first->Initialize(testing_support::Wrap(config).get()), aeOK);
  EXPECT_EQ(first->ChannelID(), 0);
  EXPECT_EQ(Initialized(config).ChannelID(), 1);
  // Destroying the engine closes channel 0 and frees its ID, which the next session takes again.
  first.reset();
  EXPECT_EQ(sdk.Log(0).back().Call, VCA5_CALL_CLOSE);
  EXPECT_EQ(AnalyticsEngineVCAIDs()->Locate(0), -1);
  EXPECT_EQ(Initialized(config).ChannelID(), 0);
  EXPECT_EQ(AnalyticsEngineVCAIDs()->Count(), 2);
}

TEST_F(VCAEngineChannelTest, RefusedOpenGivesTheIdBackAndClosesNothing) {
  sdk.SetResults(-1, 0);
  const auto config = DefaultVCAConfig();
  auto engine = std::make_unique<TAnalyticsEngineVCA>();
  EXPECT_EQ(engine->Initialize(testing_support::Wrap(config).get()), aeLibraryError);
  EXPECT_FALSE(engine->Initialized());
  EXPECT_EQ(engine->ChannelID(), -1);
  // The ID taken for the refused open is back in the pool, and destroying the engine adds no close
  // call to the log.
  EXPECT_EQ(AnalyticsEngineVCAIDs()->Count(), 0);
  engine.reset();
  const auto log = sdk.Log(0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Call, VCA5_CALL_OPEN);
}

TEST_F(VCAEngineChannelTest, SetCounterSendsOnlyConfiguredCounters) {
  auto config = DefaultVCAConfig();
  for (int32_t id : {4, 6}) {
    TAnalyticsVCACounter counter;
    counter.SetDefaults();
    counter.ID = id;
    config.Counters.Counters.push_back(counter);
  }
  TAnalyticsEngineVCA& engine = Initialized(config);
  // The entries from initialization are counted, so sentSince shows only what SetCounter sends.
  const size_t before = sdk.Log(engine.ChannelID()).size();
  auto sentSince = [&] {
    const auto log = sdk.Log(engine.ChannelID());
    return std::vector<TVCA5LogEntry>(log.begin() + std::ptrdiff_t(before), log.end());
  };

  engine.SetCounter(99, 5);
  EXPECT_TRUE(sentSince().empty());
  engine.SetCounter(6, 12);
  // ID -1 sends the value to every configured counter in configuration order, 4 then 6. Each call
  // is code 266 with parameters {ID, value}.
  engine.SetCounter(-1, 30);
  const auto sent = sentSince();
  ASSERT_EQ(sent.size(), 3u);
  const std::array<std::pair<uintptr_t, uintptr_t>, 3> expected{{{6, 12}, {4, 30}, {6, 30}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].Code, 266u);
    EXPECT_EQ(sent[i].P[0], expected[i].first);
    EXPECT_EQ(sent[i].P[1], expected[i].second);
  }
}

TEST_F(VCAEngineChannelTest, EngineRefusesWhatItCannotWorkWith) {
  TAnalyticsEngineVCA& engine = NewEngine();
  TAnalyticsInputData input;
  EXPECT_EQ(engine.InputData(input), aeNotInitialized);
  engine.SetCounter(-1, 1);  // nothing to send to
  EXPECT_THROW(engine.Initialize(nullptr), EInvalidConfigurationDataClass);
  TAnalyticsEngineConfigurationDataQuorvane other;
  EXPECT_THROW(engine.Initialize(&other), EInvalidConfigurationDataClass);

  const auto config = DefaultVCAConfig();
  ASSERT_EQ(engine.Initialize(testing_support::Wrap(config).get()), aeOK);
  EXPECT_EQ(engine.Initialize(testing_support::Wrap(config).get()), aeAlreadyInitialized);
  // The input without a bitmap, and then a 320 × 240 24-bit one, are refused; only a picture from
  // Picture() is accepted.
  EXPECT_EQ(engine.InputData(input), aeInvalidBitmap);
  TFastDIB small(320, 240, 24);
  input.Bitmap = &small;
  EXPECT_EQ(engine.InputData(input), aeInvalidBitmap);
  auto picture = testing_support::Picture();
  input.Bitmap = picture.get();
  EXPECT_EQ(engine.InputData(input), aeOK);
}

TEST_F(VCAEngineChannelTest, WithoutTheLibraryEverySessionIsRefused) {
  const auto config = DefaultVCAConfig();
  TAnalyticsEngineVCA& engine = NewEngine();
  TVCALibrary absent(kVCA5Spec);
  // An unloaded binding is swapped in for Initialize alone and swapped back before any check, so
  // later tests find the loaded library.
  VCALibrary().Swap(absent);
  const TAnalyticsEngineError result = engine.Initialize(testing_support::Wrap(config).get());
  VCALibrary().Swap(absent);
  EXPECT_EQ(result, aeLibraryNotInitialized);
  EXPECT_FALSE(engine.Initialized());
}

TEST_F(VCAEngineChannelTest, FactoryMakesTheVCAEngine) {
  const auto engine = CreateAnalyticsEngine(atVCA);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetEngineType(), atVCA);
  EXPECT_NE(dynamic_cast<TAnalyticsEngineVCA*>(engine.get()), nullptr);
}

struct GateCase {
  const char* FileName;
  bool Loaded;
};

TEST(VCALibraryTest, LoadKeepsOnlyALibraryThatPassesItsChecks) {
  const GateCase cases[] = {
      {"VCAGateComplete.dll", true},
      {"VCAGateNoClose.dll", true},  // VCA5Close may be missing
      {"VCAGateInitFalse.dll", false},
      {"VCAGateNoLastError.dll", false},
      {"VCAGateAbsent.dll", false},
  };
  for (const GateCase& c : cases) {
    TVCALibrary binding(kVCA5Spec);
    EXPECT_EQ(binding.Load(c.FileName), c.Loaded) << c.FileName;
    EXPECT_EQ(binding.Loaded(), c.Loaded) << c.FileName;
    // Only a binding that loaded has its procedures; VCA5Init must be among them.
    if (c.Loaded) { EXPECT_NE(binding.Procs().VCA5Init, nullptr); }
  }
  TVCALibrary noClose(kVCA5Spec);
  ASSERT_TRUE(noClose.Load("VCAGateNoClose.dll"));
  EXPECT_EQ(noClose.Procs().VCA5Close, nullptr);
}

TEST(VCALibraryTest, StandInAcceptsOnlyItsVersion) {
  LoadVCALibrary();
  ASSERT_TRUE(VCALibraryLoaded());
  LoadVCALibrary();  // loaded already: nothing
  EXPECT_TRUE(VCALibraryLoaded());
  const TVCA5Init init = VCALibrary().Procs().VCA5Init;
  // Only the version number 66560 is accepted.
  EXPECT_EQ(init(66560), 1);
  EXPECT_EQ(init(66561), 0);
  EXPECT_EQ(init(0), 0);
}

TEST(VCAModuleTest, TheDeferredFrameKeepsThePoolAndTheServerObjectBindsTheSDK) {
  // The ID pool exists only between InitializeLibraries and FinalizeLibraries. Binding the engine
  // libraries is what loads the SDK.
  ASSERT_EQ(AnalyticsEngineVCAIDs(), nullptr);
  InitializeLibraries();
  EXPECT_NE(AnalyticsEngineVCAIDs(), nullptr);
  FinalizeLibraries(false);
  EXPECT_EQ(AnalyticsEngineVCAIDs(), nullptr);
  BindEngineLibraries();
  EXPECT_TRUE(VCALibraryLoaded());
}

}  // namespace
}  // namespace ostravix

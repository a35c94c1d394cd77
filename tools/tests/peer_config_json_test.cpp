/*
 * Tests that EngineConfigurationFromJson turns peer JSON into engine configuration records that
 * equal hand-built records started from SetDefaults, both by value and in serialized bytes. Each
 * positive test builds the expected record field by field, compares it with the parsed one, then
 * deserializes the serialized bytes back to show the result round-trips. The negative test checks
 * that bad input yields a null result and an error string that names the JSON path of the failing
 * value.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/peer/peer_config_json.h"

namespace ostravix::peer {
namespace {

// Downcasts the parsed record to the engine-specific class so a test can reach its Data; a wrong
// runtime type records a test failure.
template <class T>
const T& RecordOf(const std::unique_ptr<TAnalyticsEngineConfigurationData>& c) {
  const auto* typed = dynamic_cast<const T*>(c.get());
  EXPECT_NE(typed, nullptr);
  return *typed;
}

// Covers both point spellings, a [X, Y] pair and an {"X", "Y"} object, plus nested rule objects
// that set only some of their fields.
constexpr char kQuorvaneJson[] = R"({
  "FaceDetect": {"Active": true},
  "Zones": {"Zones": [{
    "ID": 1, "Name": "Door", "Color": "caRed",
    "Points": [[0, 0], [319, 0], {"X": 319, "Y": 239}],
    "XWidthRef": 320, "YHeightRef": 240,
    "Rules": {"AbandonedObjectsRule": {"Active": true, "AbandonedObjectsTime": 15,
                                       "ObjectSize": {"Max": {"Left": 1, "Top": 2, "Right": 30, "Bottom": 40}}},
              "RemovedObjectsRule": {"AlarmTime": 30}}}]}
})";

// Mirrors kQuorvaneJson by hand: defaults first, then only the values the JSON names, so any field
// the parser touches unasked shows up as a mismatch.
TAnalyticsConfigurationDataQuorvane ExpectedQuorvane() {
  TAnalyticsConfigurationDataQuorvane r;
  r.SetDefaults();
  r.FaceDetect.Active = true;
  TAnalyticsQuorvaneZone zone;
  zone.SetDefaults();
  zone.ID = 1;
  zone.Name = "Door";
  zone.Color = caRed;
  // The third point comes from the object form in the JSON, yet it is expected to equal a plain
  // pair.
  zone.Points = {{0, 0}, {319, 0}, {319, 239}};
  zone.XWidthRef = 320;
  zone.YHeightRef = 240;
  zone.Rules.AbandonedObjectsRule.Active = true;
  zone.Rules.AbandonedObjectsRule.AbandonedObjectsTime = 15;
  zone.Rules.AbandonedObjectsRule.ObjectSize.Max = {1, 2, 30, 40};
  zone.Rules.RemovedObjectsRule.AlarmTime = 30;
  r.Zones.Zones.push_back(zone);
  return r;
}

TEST(PeerConfigJson, QuorvaneRecordMatchesTheRecordClassByteForByte) {
  std::string error;
  // The frame size is passed separately from the JSON and must come back on the record's Width and
  // Height.
  const auto c = EngineConfigurationFromJson(TPeerEngine::Quorvane, kQuorvaneJson, 320, 240, error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_EQ(c->GetEngineType(), atQuorvane);
  EXPECT_EQ(c->Width, 320);
  EXPECT_EQ(c->Height, 240);
  const auto& data = RecordOf<TAnalyticsEngineConfigurationDataQuorvane>(c).Data;
  const TAnalyticsConfigurationDataQuorvane expected = ExpectedQuorvane();
  EXPECT_EQ(data, expected);
  // Byte equality of the serialized form catches differences that the record's equality operator
  // might not compare.
  EXPECT_EQ(data.Serialize(), expected.Serialize());

  // The zone travels under the record's own short keys.
  TCommParams block, zones, zone;
  // Unpacks the nested encoding layer by layer: the whole record, then its zone list, then the
  // first zone.
  ASSERT_TRUE(block.Deserialize(data.Serialize()));
  ASSERT_TRUE(zones.Deserialize(block.ReadBytesParam("ZNS")));
  ASSERT_TRUE(zone.Deserialize(zones.ReadBytesParam("ZN0")));
  EXPECT_EQ(zone.ReadStringParam("NAM"), "Door");
  EXPECT_EQ(zone.ReadIntegerParam("CLR"), 1);
  EXPECT_EQ(zone.ReadIntegerParam("CO"), 3);
  EXPECT_EQ(zone.ReadIntegerParam("XWR"), 320);
  EXPECT_EQ(zone.ReadIntegerParam("PTY2"), 239);

  // A fresh, non-defaulted record filled only from the bytes must equal the expected one, so the
  // encoding carries every field.
  TAnalyticsConfigurationDataQuorvane back;
  ASSERT_TRUE(back.Deserialize(data.Serialize()));
  EXPECT_EQ(back, expected);
}

TEST(PeerConfigJson, VcaRecordKeepsDefaultsWhereTheFileIsSilent) {
  constexpr char json[] = R"({
    "Advanced": {"Tracker": {"MinimumObjectSize": 25, "DetectionPoint": "tdpCentroid"}},
    "CameraCalibration": {"Height": 3.5, "HeightUnits": 1},
    "Zones": {"Zones": [{"ID": 4, "Name": "Gate", "ZoneType": 1, "ZoneStyle": "azsPolygon",
                         "Points": [[10, 10], [20, 10]],
                         "Rules": {"Loitering": {"Active": true, "LoiteringTime": 9},
                                   "CountingLine": {"DirectionA": true, "Width": 2.5}},
                         "ClassObject": {"Logic": "vclExclude", "TrackObjs": [0, 2]}}]},
    "Counters": {"Counters": [{
      "ID": 7, "Description": "In", "Position": {"Left": 1, "Top": 1, "Right": 5, "Bottom": 5},
      "SubCountersIncrement": {"SubCounters": [{"ZoneID": 4, "RuleType": "vcrCountingLineA"}]}}]}
  })";
  std::string error;
  // The JSON leaves most fields unset; everything it omits must keep the SetDefaults value.
  const auto c = EngineConfigurationFromJson(TPeerEngine::VCA, json, 640, 480, error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_EQ(c->GetEngineType(), atVCA);

  TAnalyticsConfigurationDataVCA expected;
  expected.SetDefaults();
  expected.Advanced.Tracker.MinimumObjectSize = 25;
  expected.Advanced.Tracker.DetectionPoint = tdpCentroid;
  expected.CameraCalibration.Height = 3.5;
  expected.CameraCalibration.HeightUnits = 1;
  TAnalyticsVCAZone zone;
  zone.SetDefaults();
  zone.ID = 4;
  zone.Name = "Gate";
  // The JSON gave ZoneType as the integer 1, so numeric enum input is accepted here, unlike the
  // out-of-range Color 9 in the refusal test.
  zone.ZoneType = vztNonDetection;
  zone.ZoneStyle = azsPolygon;
  zone.Points = {{10, 10}, {20, 10}};
  zone.Rules.Loitering.Active = true;
  zone.Rules.Loitering.LoiteringTime = 9;
  zone.Rules.CountingLine.DirectionA = true;
  zone.Rules.CountingLine.Width = 2.5;
  zone.ClassObject.Logic = vclExclude;
  zone.ClassObject.TrackObjs = {0, 2};
  expected.Zones.Zones.push_back(zone);
  TAnalyticsVCACounter counter;
  counter.SetDefaults();
  counter.ID = 7;
  counter.Description = "In";
  counter.Position = {1, 1, 5, 5};
  TAnalyticsVCASubCounter sub;
  sub.SetDefaults();
  sub.ZoneID = 4;
  sub.RuleType = vcrCountingLineA;
  counter.SubCountersIncrement.SubCounters.push_back(sub);
  expected.Counters.Counters.push_back(counter);

  // Enum values written as names, such as vclExclude and vcrCountingLineA, must resolve to the
  // same constants as in the hand-built record.
  const auto& data = RecordOf<TAnalyticsEngineConfigurationDataVCA>(c).Data;
  EXPECT_EQ(data, expected);
  EXPECT_EQ(data.Serialize(), expected.Serialize());
  EXPECT_EQ(data.ClassObjects.ClassObjects.size(), 3u);  // the default classes stay
  TAnalyticsConfigurationDataVCA back;
  ASSERT_TRUE(back.Deserialize(data.Serialize()));
  EXPECT_EQ(back, expected);
}

TEST(PeerConfigJson, AnEmptyFileGivesTheRecordDefaults) {
  std::string error;
  // Input made only of whitespace is not treated as an error; it gives the same record as
  // SetDefaults.
  const auto q = EngineConfigurationFromJson(TPeerEngine::Quorvane, " \n", 320, 240, error);
  ASSERT_NE(q, nullptr) << error;
  TAnalyticsConfigurationDataQuorvane defaults;
  defaults.SetDefaults();
  EXPECT_EQ(RecordOf<TAnalyticsEngineConfigurationDataQuorvane>(q).Data, defaults);
}

// Each case must fail as a whole; the error must contain the dotted path with array indexes, such
// as Zones.Zones[0], down to the bad key.
TEST(PeerConfigJson, RefusesWhatTheRecordCannotHoldNamingThePath) {
  struct TCase {
    const char* Json;
    const char* ErrorPart;
  } cases[] = {
      {R"({"Zones": {"Zones": [{"Nmae": "x"}]}})", "Zones.Zones[0].Nmae: no such field"},
      {R"({"FaceDetect": {"Active": 1}})", "FaceDetect.Active: expected true or false"},
      {R"({"Zones": {"Zones": [{"Color": "caPink"}]}})", "Zones.Zones[0].Color: no such value"},
      {R"({"Zones": {"Zones": [{"Color": 9}]}})", "Zones.Zones[0].Color"},
      {R"({"Zones": {"Zones": [{"Points": [[1, 2, 3]]}]}})", "Zones.Zones[0].Points[0]: expected [X, Y]"},
      {R"({"Zones": {"Zones": [{"ID": 4294967296}]}})", "Zones.Zones[0].ID: out of range"},
      {R"({"Zones": {"Zones": {}}})", "Zones.Zones: expected an array"},
      {R"([1, 2])", "the record: expected an object"},
      {R"({"FaceDetect": )", "not JSON"},
  };
  for (const auto& c : cases) {
    std::string error;
    // Partial records are never returned: any one bad value makes the result null.
    EXPECT_EQ(EngineConfigurationFromJson(TPeerEngine::Quorvane, c.Json, 320, 240, error), nullptr) << c.Json;
    // Only a substring is checked, so the message may carry more text around the path and reason.
    EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ostravix::peer

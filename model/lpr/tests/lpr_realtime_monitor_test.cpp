/*
 * Checks the wire form of a realtime LPR recognition. Its plate lists expand into a count key plus
 * numbered entry blocks. The plate rectangle travels as edges plus corner points, and the
 * coordinates as two Single values. Sample data sets every field, so a full write and read must
 * reproduce it. A smaller required-keys block is used to probe corner precedence, absent entries
 * and refused counts.
 */
#include "model/lpr/lpr_realtime_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Sets every field, including a non-ASCII camera name and three plate lists, so a round trip that
// drops or reorders anything fails.
TLPRRealtimeMonitorData SampleRecognition() {
  TLPRRealtimeMonitorData m;
  m.DateTime = TDateTime(45000.5);
  m.LicensePlateID = "ABC1D23-7";
  m.LicensePlate = "ABC1D23";
  m.Reliability = "High";
  m.CameraName = "Portão 2";
  m.PlateLocation = {10, 20, 110, 60};
  m.PlateOwner = "Ana";
  m.JPEGImage = {0xFF, 0xD8};
  m.Country = "BR";
  m.PlateColor = 1;
  m.BackgroundColor = 2;
  m.CategoryGroupName = "Access";
  m.Category = "Staff";
  m.RecordCode = 4711;
  m.Speed = 61.5f;
  m.MiddlewareData = "mw";
  m.PlateLists = {{"VIP", 1}, {"Staff", 2}, {"Night", 3}};
  m.VehicleType = "car";
  m.VehicleColor = 4;
  m.Coordinates = {-23.5f, -46.625f};
  return m;
}

// Lists the key names of a block in stored order and expects the block to load.
std::vector<std::string> Names(const TBytes& bytes) {
  TCommParams block;
  EXPECT_TRUE(block.Deserialize(bytes));
  std::vector<std::string> names;
  for (int i = 0; i < block.GetCount(); ++i) names.push_back(block.GetParam(i).Name);
  return names;
}

TBytes PointBlock(int32_t x, int32_t y) { return WireBlock().Integer("X", x).Integer("Y", y).Build(); }

// The required values, with the plate location and the plate lists' keys given.
TBytes MinimalBlock(const TBytes& location, int32_t plateListsCount) {
  // Only `PlateList0` is written whatever the count, so counts above 1 leave later entries absent.
  return WireBlock()
      .Double("DateTime", 45000)
      .Bytes("PlateLocation", location)
      .Integer("PlateColor", 0)
      .Integer("BackgroundColor", 0)
      .Integer("RecordCode", 0)
      .Double("Speed", 0)
      .Integer("PlateListsCount", plateListsCount)
      .Bytes("PlateList0", WireBlock().String("Key", "VIP").Integer("Value", 9).Build())
      .Integer("VehicleColor", 0)
      .Build();
}

TEST(LPRRealtimeMonitorTest, PlateListsTravelBetweenMiddlewareDataAndVehicleType) {
  // `PlateLists` is a callback field. On the wire it becomes `PlateListsCount` followed by
  // `PlateList0`, `PlateList1` and so on, between `MiddlewareData` and `VehicleType`. The float
  // `Speed` travels as a Double.
  EXPECT_EQ(FieldWireLayout<TLPRRealtimeMonitorData>(),
            "DateTime:Double LicensePlateID:String LicensePlate:String Reliability:String CameraName:String "
            "PlateLocation:Bytes PlateOwner:String PlateRemarks:String JPEGImage:Bytes Country:String "
            "PlateColor:Integer BackgroundColor:Integer CategoryGroupName:String Category:String RecordCode:Integer "
            "Speed:Double MiddlewareData:String PlateLists:callback VehicleType:String Manufacturer:String "
            "VehicleModel:String VehicleYear:String VehicleColor:Integer Coordinates:Bytes");
  const TLPRRealtimeMonitorData sent = SampleRecognition();
  const TBytes bytes = sent.Serialize();
  const std::vector<std::string> names = Names(bytes);
  const std::vector<std::string> expected = {
      "DateTime", "LicensePlateID", "LicensePlate", "Reliability", "CameraName", "PlateLocation",
      "PlateOwner", "PlateRemarks", "JPEGImage", "Country", "PlateColor", "BackgroundColor",
      "CategoryGroupName", "Category", "RecordCode", "Speed", "MiddlewareData", "PlateListsCount",
      "PlateList0", "PlateList1", "PlateList2", "VehicleType", "Manufacturer", "VehicleModel",
      "VehicleYear", "VehicleColor", "Coordinates"};
  EXPECT_EQ(names, expected);

  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  EXPECT_EQ(block.ReadIntegerParam("PlateListsCount"), 3);
  EXPECT_EQ(block.ReadBytesParam("PlateList1"), WireBlock().String("Key", "Staff").Integer("Value", 2).Build());
  // The coordinates nest as a block of two Single values named Lat and Lng.
  EXPECT_EQ(block.ReadBytesParam("Coordinates"), WireBlock().Single("Lat", -23.5f).Single("Lng", -46.625f).Build());
  // The rectangle carries its four edges and also two corner points.
  EXPECT_EQ(Names(block.ReadBytesParam("PlateLocation")),
            (std::vector<std::string>{"Left", "Top", "Right", "Bottom", "TopLeft", "BottomRight"}));

  TLPRRealtimeMonitorData read;
  EXPECT_TRUE(read.Deserialize(bytes));
  EXPECT_EQ(read, sent);
}

TEST(LPRRealtimeMonitorTest, CornerBlocksAreReadLastAndWin) {
  // The edges say 1,2,3,4 but `TopLeft` says (10,20); reading corners after edges yields Left 10
  // and Top 20, while `BottomRight` (3,4) matches the edges.
  const TBytes location = WireBlock()
                              .Integer("Left", 1)
                              .Integer("Top", 2)
                              .Integer("Right", 3)
                              .Integer("Bottom", 4)
                              .Bytes("TopLeft", PointBlock(10, 20))
                              .Bytes("BottomRight", PointBlock(3, 4))
                              .Build();
  TLPRRealtimeMonitorData read;
  EXPECT_TRUE(read.Deserialize(MinimalBlock(location, 1)));
  EXPECT_EQ(read.PlateLocation, (TRect{10, 20, 3, 4}));
  ASSERT_EQ(read.PlateLists.size(), 1u);
  EXPECT_EQ(read.PlateLists[0], (TLPRRealtimeMonitorPlateList{"VIP", 9}));
}

TEST(LPRRealtimeMonitorTest, AbsentPlateListsAreEmptyEntries) {
  TLPRRealtimeMonitorData read = SampleRecognition();
  // Empty bytes for `PlateLocation` and a count of 3 with one entry both load successfully.
  EXPECT_TRUE(read.Deserialize(MinimalBlock({}, 3)));
  ASSERT_EQ(read.PlateLists.size(), 3u);
  EXPECT_EQ(read.PlateLists[0].Key, "VIP");
  // Entries whose keys are absent are default-constructed, replacing the sample's lists.
  EXPECT_EQ(read.PlateLists[2], TLPRRealtimeMonitorPlateList{});
  // A nested block that does not load fails nothing: the rectangle keeps its values.
  EXPECT_EQ(read.PlateLocation, SampleRecognition().PlateLocation);
}

TEST(LPRRealtimeMonitorTest, PlateListCountOutsideTheBlockFailsBeforeSizing) {
  // Both counts fail the read while `PlateLists` stays empty, so no vector of two billion entries
  // is allocated.
  for (int32_t count : {-1, 2000000000}) {
    SCOPED_TRACE(count);
    TLPRRealtimeMonitorData read;
    EXPECT_FALSE(read.Deserialize(MinimalBlock({}, count)));
    EXPECT_TRUE(read.PlateLists.empty());
  }
}

}  // namespace
}  // namespace ostravix

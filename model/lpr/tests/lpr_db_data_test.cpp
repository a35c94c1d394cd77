/*
 * Pins the block of a stored recognition: 25 keys in a fixed order, each with its parameter type,
 * eight of them required. A table built by DB_KEY gives, for each key, a writer of the sample's
 * value and a copier of that one field. With it, the sample block can be written with one key left
 * out or written as a Double. The expected record can be built with only the fields that come
 * before a key. The tests show that the load reads in order and stops at the first required key
 * that is absent or mistyped, keeping what it already set, while absent optional keys come back as
 * defaults.
 */
#include "model/lpr/lpr_db_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Every field is set, and the camera name holds a non-ASCII character, so the String type's
// handling of it is part of the round trip.
TLPRDBData SampleRecord() {
  TLPRDBData r;
  r.Code = 4711;
  r.DateTime = TDateTime(45000.25);
  r.LicensePlateCode = "ABC1D23-7";
  r.LicensePlate = "ABC1D23";
  r.Camera = "Portão 2";
  r.CustomLicensePlateData = {1, 2, 3};
  r.JPEGImage = {0xFF, 0xD8, 0xFF};
  r.JPEGImagePresent = true;
  r.LPRConfiguration = "Gate";
  r.Country = "BR";
  r.PlateColor = 0x111111;
  r.BackgroundColor = 0xFFFFFF;
  r.Latitude = -23.5f;
  r.Longitude = -46.625f;
  r.Category = "Staff";
  r.PlateLists = "VIP";
  r.MiddlewareData = "mw";
  r.PlateOwner = "Ana";
  r.PlateRemarks = "night shift";
  r.Speed = 62;
  r.VehicleType = "car";
  r.VehicleModel = "Uno";
  r.Manufacturer = "Fiat";
  r.VehicleColor = 4;
  r.VehicleYear = "2014";
  return r;
}

// Values that differ from the sample. A field a failing load leaves untouched is thus told apart
// from one it set.
TLPRDBData Sentinel() {
  TLPRDBData r;
  r.Code = -1;
  r.DateTime = TDateTime(1.5);
  r.LicensePlate = "old";
  r.Camera = "old";
  r.JPEGImagePresent = true;
  r.PlateColor = -2;
  r.Latitude = 9.0f;
  r.Speed = -3;
  r.VehicleType = "old";
  r.VehicleColor = -4;
  r.VehicleYear = "old";
  return r;
}

// One key of the block in its place: how the sample writes it and which field it sets.
struct DBKey {
  std::string_view name;
  bool required;
  // write adds this key to a block with the sample's value and parameter type. copy moves only
  // this field, for building expected records key by key.
  void (*write)(WireBlock&, const TLPRDBData&);
  void (*copy)(TLPRDBData& to, const TLPRDBData& from);
};

// #Field yields both the key name and the member. Value is an expression over d, which lets
// DateTime pass its raw Value to the DateTime writer.
#define DB_KEY(Field, Kind, Required, Value)                                                \
  DBKey {                                                                                   \
    #Field, Required, [](WireBlock& b, const TLPRDBData& d) { b.Kind(#Field, Value); },      \
        [](TLPRDBData& to, const TLPRDBData& from) { to.Field = from.Field; }               \
  }

// The writing and reading order, with each key's parameter type.
const std::vector<DBKey>& Keys() {
  // Built once. Its order is the writing order, which Serialize must match byte for byte and the
  // failure test relies on.
  static const std::vector<DBKey> keys = {
      DB_KEY(Code, Integer, true, d.Code),
      DB_KEY(DateTime, DateTime, true, d.DateTime.Value),
      DB_KEY(LicensePlateCode, String, false, d.LicensePlateCode),
      DB_KEY(LicensePlate, String, false, d.LicensePlate),
      DB_KEY(Camera, String, false, d.Camera),
      DB_KEY(CustomLicensePlateData, Bytes, false, d.CustomLicensePlateData),
      DB_KEY(JPEGImage, Bytes, false, d.JPEGImage),
      DB_KEY(JPEGImagePresent, Boolean, false, d.JPEGImagePresent),
      DB_KEY(LPRConfiguration, String, false, d.LPRConfiguration),
      DB_KEY(Country, String, false, d.Country),
      DB_KEY(PlateColor, Integer, true, d.PlateColor),
      DB_KEY(BackgroundColor, Integer, true, d.BackgroundColor),
      DB_KEY(Latitude, Single, true, d.Latitude),
      DB_KEY(Longitude, Single, true, d.Longitude),
      DB_KEY(Category, String, false, d.Category),
      DB_KEY(PlateLists, String, false, d.PlateLists),
      DB_KEY(MiddlewareData, String, false, d.MiddlewareData),
      DB_KEY(PlateOwner, String, false, d.PlateOwner),
      DB_KEY(PlateRemarks, String, false, d.PlateRemarks),
      DB_KEY(Speed, Integer, true, d.Speed),
      DB_KEY(VehicleType, String, false, d.VehicleType),
      DB_KEY(Manufacturer, String, false, d.Manufacturer),
      DB_KEY(VehicleColor, Integer, true, d.VehicleColor),
      DB_KEY(VehicleModel, String, false, d.VehicleModel),
      DB_KEY(VehicleYear, String, false, d.VehicleYear),
  };
  return keys;
}

#undef DB_KEY

enum class Change { None, Omit, AsDouble };

// The sample's block with the key at index changed.
TBytes SampleBlock(size_t index = SIZE_MAX, Change change = Change::None) {
  WireBlock b;
  for (size_t i = 0; i < Keys().size(); ++i) {
    // The default index SIZE_MAX matches no key, so the whole sample is written. Omit writes
    // nothing for the key; AsDouble writes 7 as a Double under the same name.
    if (i != index || change == Change::None) {
      Keys()[i].write(b, SampleRecord());
    } else if (change == Change::AsDouble) {
      b.Double(Keys()[i].name, 7);
    }
  }
  return b.Build();
}

TEST(LPRDBDataTest, WritesEachKeyInItsOrderAndTypeAndReadsBack) {
  ASSERT_EQ(Keys().size(), 25u);
  EXPECT_EQ(SampleRecord().Serialize(), SampleBlock());
  // Starting from the sentinel means every field must be overwritten by the load for the equality
  // to hold.
  TLPRDBData back = Sentinel();
  EXPECT_TRUE(back.Deserialize(SampleBlock()));
  EXPECT_EQ(back, SampleRecord());
}

TEST(LPRDBDataTest, EachRequiredKeyAbsentOrMistypedFailsWithTheKeysBeforeItRead) {
  int required = 0;
  for (size_t k = 0; k < Keys().size(); ++k) {
    if (!Keys()[k].required) continue;
    ++required;
    TLPRDBData expected = Sentinel();
    // The load stops at key k with the keys before it already set. For PlateColor, at index 10,
    // the ten keys from Code to Country carry sample values and the rest keep the sentinel.
    for (size_t i = 0; i < k; ++i) Keys()[i].copy(expected, SampleRecord());
    for (Change change : {Change::Omit, Change::AsDouble}) {
      SCOPED_TRACE(std::string(Keys()[k].name) + (change == Change::Omit ? " absent" : " as a Double"));
      TLPRDBData read = Sentinel();
      EXPECT_FALSE(read.Deserialize(SampleBlock(k, change)));
      EXPECT_EQ(read, expected);
    }
  }
  // The required keys are the numeric ones: Code, DateTime, PlateColor, BackgroundColor, Latitude,
  // Longitude, Speed, VehicleColor.
  EXPECT_EQ(required, 8);
}

TEST(LPRDBDataTest, OptionalKeysAbsentReadAsEmpty) {
  WireBlock b;
  for (const DBKey& key : Keys()) {
    if (key.required) key.write(b, SampleRecord());
  }
  // Starting from the full sample shows that absent optional keys are cleared to defaults, not
  // left as they were.
  TLPRDBData read = SampleRecord();
  EXPECT_TRUE(read.Deserialize(b.Build()));
  TLPRDBData expected;
  for (const DBKey& key : Keys()) {
    if (key.required) key.copy(expected, SampleRecord());
  }
  EXPECT_EQ(read, expected);
}

TEST(LPRDBDataTest, BytesThatAreNoBlockFail) {
  TLPRDBData read = Sentinel();
  // Neither bytes that are no block nor empty input change any field, so nothing is assigned
  // before the block parses.
  EXPECT_FALSE(read.Deserialize(TBytes{1, 2, 3}));
  EXPECT_FALSE(read.Deserialize({}));
  EXPECT_EQ(read, Sentinel());
}

}  // namespace
}  // namespace ostravix

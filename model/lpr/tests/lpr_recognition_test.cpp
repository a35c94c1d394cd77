/*
 * Checks the short-key wire form of a custom LPR recognition: its eight-integer coordinates, its
 * characters nested under "CHR" and numbered from one, and the defaults applied on `SetDefaults`
 * and on load. Byte-exact expectations are written in `WireBytes` notation. `ZeroIntegers`
 * supplies each zero Integer entry. The failure tests fix what each kind of damage leaves set and
 * what it leaves untouched.
 */
#include "model/lpr/lpr_recognition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/serialization/comm_params.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// Builds notation for zero-valued Integer entries; the length token handles only two- and
// three-letter names, which are all this file uses.
std::string ZeroIntegers(std::initializer_list<const char*> names) {
  std::string notation;
  for (const char* name : names) {
    notation += std::strlen(name) == 2 ? " 02 \"" : " 03 \"";
    notation += name;
    notation += "\" 01 04 00 00 00 00 00 00 00";
  }
  return notation;
}

// Eight two-letter names at 12 bytes each make 96, and the five-byte head brings the coordinates
// block to the 101 bytes the first test expects.
const std::string kZeroCoordinates = "01 08 00 00 00" + ZeroIntegers({"X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"});

TLPRCoordinates Coordinates(int32_t base) {
  // Consecutive values make each of the eight fields distinct, so any swap in order fails
  // equality.
  return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7};
}

// Coordinates start at ten times the code, so 'A' (65) gives 650, as the round-trip test checks.
TLPRPlateChar Char(int32_t code) { return {Coordinates(code * 10), 1, 2, code, 90}; }

TLPRCustomLicensePlateData SampleRecognition() {
  TLPRCustomLicensePlateData r;
  r.LicensePlate = "ABC1D23";
  r.Coordinates = Coordinates(100);
  r.BackgroundColor = 0xFFFFFF;
  r.Color = 7;
  r.PlateType = 3;
  r.Tips = {Char('A'), Char('B')};
  r.Country = "BR";
  r.Speed = 62;
  r.VehicleType = "car";
  r.Manufacturer = "Fiat";
  r.VehicleColor = 4;
  r.VehicleModel = "Uno";
  r.VehicleYear = "2014";
  r.DatabaseData = "db";
  return r;
}

TEST(LPRRecognitionTest, ZeroedCoordinatesAreTheEightIntegersInOrder) {
  const TBytes bytes = TLPRCoordinates{}.Serialize();
  EXPECT_EQ(bytes.size(), 101u);
  EXPECT_EQ(bytes, WireBytes(kZeroCoordinates));
}

TEST(LPRRecognitionTest, DefaultRecognitionIsByteExact) {
  TLPRCustomLicensePlateData r = SampleRecognition();
  // `SetDefaults` overwrites every sample value: the plate becomes "-", integers 0, strings empty,
  // the character count 0 and the vehicle colour -1.
  r.SetDefaults();
  const TBytes bytes = r.Serialize();
  EXPECT_EQ(bytes.size(), 279u);
  EXPECT_EQ(bytes, WireBytes("01 0E 00 00 00"
                             " 0C \"LicensePlate\" 08 01 00 00 00 \"-\""
                             " 03 \"CRD\" 09 65 00 00 00 " + kZeroCoordinates +
                             ZeroIntegers({"BCK", "CLR", "TYP"}) +
                             " 03 \"CHR\" 09 11 00 00 00 01 01 00 00 00" + ZeroIntegers({"CO"}) +
                             " 03 \"COU\" 08 00 00 00 00" + ZeroIntegers({"SPD"}) +
                             " 03 \"DBD\" 08 00 00 00 00 03 \"VTY\" 08 00 00 00 00 03 \"VMD\" 08 00 00 00 00"
                             " 03 \"VYR\" 08 00 00 00 00 03 \"MAN\" 08 00 00 00 00"
                             " 03 \"VCO\" 01 04 00 00 00 FF FF FF FF"));
}

TEST(LPRRecognitionTest, CharactersAreNumberedFromOneAndRoundTrip) {
  const TLPRCustomLicensePlateData sent = SampleRecognition();
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(sent.Serialize()));
  // Characters are keyed CHR1 and CHR2, from one, after their count under "CO".
  EXPECT_EQ(block.ReadBytesParam("CHR"), WireBlock()
                                             .Integer("CO", 2)
                                             .Bytes("CHR1", Char('A').Serialize())
                                             .Bytes("CHR2", Char('B').Serialize())
                                             .Build());
  EXPECT_EQ(Char('A').Serialize(), WireBlock()
                                       .Bytes("CRD", Coordinates(650).Serialize())
                                       .Integer("BCK", 1)
                                       .Integer("CLR", 2)
                                       .Integer("COD", 'A')
                                       .Integer("CNF", 90)
                                       .Build());

  TLPRCustomLicensePlateData back;
  EXPECT_TRUE(back.Deserialize(sent.Serialize()));
  EXPECT_EQ(back, sent);
}

TEST(LPRRecognitionTest, AbsentValuesTakeTheirLoadDefaults) {
  TLPRCustomLicensePlateData r = SampleRecognition();
  EXPECT_TRUE(r.Deserialize(WireBlock().String("COU", "PT").Build()));
  // An absent value on load takes the load default, which for the plate differs from
  // `SetDefaults`; the vehicle colour still becomes -1.
  EXPECT_EQ(r.LicensePlate, "");  // not the "-" of SetDefaults
  EXPECT_EQ(r.VehicleColor, -1);
  EXPECT_EQ(r.Country, "PT");
  EXPECT_EQ(r.Coordinates, TLPRCoordinates{});
  EXPECT_TRUE(r.Tips.empty());

  TLPRPlateChar c = Char('Z');
  EXPECT_TRUE(c.Deserialize(WireBlock().Integer("COD", 'Q').Build()));
  // A character read with only `COD` zeroes its other fields instead of keeping Z's.
  EXPECT_EQ(c, (TLPRPlateChar{{}, 0, 0, 'Q', 0}));
}

TEST(LPRRecognitionTest, DamagedCoordinatesFailBeforeTheCharacters) {
  TLPRCustomLicensePlateData r;
  const TBytes chars = WireBlock().Integer("CO", 1).Bytes("CHR1", Char('A').Serialize()).Build();
  EXPECT_FALSE(r.Deserialize(
      WireBlock().String("LicensePlate", "X").Bytes("CRD", {1, 2, 3}).Bytes("CHR", chars).Integer("VCO", 5).Build()));
  EXPECT_EQ(r.LicensePlate, "X");
  EXPECT_EQ(r.VehicleColor, 5);
  EXPECT_TRUE(r.Tips.empty());
}

TEST(LPRRecognitionTest, MissingCharacterFailsAndLeavesTheRestZero) {
  TLPRCustomLicensePlateData r;
  const TBytes chars =
      WireBlock().Integer("CO", 3).Bytes("CHR1", Char('A').Serialize()).Bytes("CHR3", Char('C').Serialize()).Build();
  EXPECT_FALSE(r.Deserialize(WireBlock().Bytes("CHR", chars).Build()));
  ASSERT_EQ(r.Tips.size(), 3u);
  EXPECT_EQ(r.Tips[0], Char('A'));
  EXPECT_EQ(r.Tips[1], TLPRPlateChar{});
  EXPECT_EQ(r.Tips[2], TLPRPlateChar{});

  TLPRPlateChar c = Char('A');
  // Empty bytes fail and still reset the character to its zero state.
  EXPECT_FALSE(c.Deserialize({}));
  EXPECT_EQ(c, TLPRPlateChar{});
}

TEST(LPRRecognitionTest, CharacterCountOutsideTheBlockAllocatesNothing) {
  // A count of 3 exceeds the two keys in this block; each bad count fails with the sample's two
  // old characters cleared and nothing allocated.
  for (int32_t count : {-1, 3, 2000000000}) {
    SCOPED_TRACE(count);
    TLPRCustomLicensePlateData r = SampleRecognition();
    const TBytes chars = WireBlock().Integer("CO", count).Bytes("CHR1", Char('A').Serialize()).Build();
    EXPECT_FALSE(r.Deserialize(WireBlock().String("LicensePlate", "X").Bytes("CHR", chars).Build()));
    EXPECT_TRUE(r.Tips.empty());
    EXPECT_EQ(r.LicensePlate, "X");
  }
}

}  // namespace
}  // namespace ostravix

/*
 * Tests how records and enumerations become parameter blocks and back. Each QRV_F field gets a
 * parameter of its own name, whose wire type follows the field's C++ type, and enumerations travel
 * as their declared names. Loading fails only when an integer, floating, date-time or latitude
 * field is absent or of another type. The tests check the exact layout and bytes, round trips, and
 * what absent values keep or reset. They also check the name tables QRV_ENUM builds, including
 * ordinals skipped by the declaration.
 */
#include "core/serialization/record_serialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/serialization/common_types.h"
#include "core/serialization/geometry.h"

namespace ostravix {
namespace {

QRV_ENUM(TTestColor, uint8_t, tcRed, tcGreen, tcBlue);
// Eleven values: a two-byte set.
QRV_ENUM_CLASS(TTestFlag, uint8_t, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10);
// A protocol's enumeration that skips ordinal 3, and one that starts past a gap.
QRV_ENUM(TTestGapped, uint8_t, tgOK, tgOne, tgTwo, tgFour = 4, tgFive, tgSix);
// First = 2 leaves ordinals 0 and 1 without names, and Second follows as 3.
QRV_ENUM_CLASS(TTestLateStart, uint8_t, First = 2, Second);

// Holds one field of each kind the wire map supports, so the layout string below shows every wire
// type.
struct TEveryKind {
  QRV_RECORD(TEveryKind,
             QRV_F(I8),
             QRV_F(U16),
             QRV_F(I32),
             QRV_F(U32),
             QRV_F(I64),
             QRV_F(F32),
             QRV_F(F64),
             QRV_F(When),
             QRV_F(Flag),
             QRV_F(Color),
             QRV_F(Flags),
             QRV_F(Letter),
             QRV_F(Text),
             QRV_F(Ansi),
             QRV_F(Data),
             QRV_F(ID),
             QRV_F(Lat),
             QRV_F(Box));

  int8_t I8 = 0;
  uint16_t U16 = 0;
  int32_t I32 = 0;
  uint32_t U32 = 0;
  int64_t I64 = 0;
  float F32 = 0;
  double F64 = 0;
  TDateTime When;
  bool Flag = false;
  TTestColor Color = tcRed;
  TSet<TTestFlag> Flags;
  // A UTF-16 unit travels as a one-character String; it is read back as "ç" below.
  char16_t Letter = 0;
  String Text;
  AnsiString Ansi;
  TBytes Data;
  TQUID ID;
  TLatLngValue Lat;
  TRect Box;
};

// The values are chosen to test the limits of their wire types. U16 uses all 16 bits and U32 sets
// the top bit of an Integer. I64 needs more than 32 bits, and the text is not ASCII.
TEveryKind SampleEveryKind() {
  TEveryKind r;
  r.I8 = -5;
  r.U16 = 65535;
  r.I32 = -100000;
  r.U32 = 0xFFFFFFFEu;
  r.I64 = -(int64_t{1} << 40);
  r.F32 = 1.5f;
  r.F64 = -2.25;
  r.When = TDateTime(45000.75);
  r.Flag = true;
  r.Color = tcBlue;
  r.Flags = {TTestFlag::f1, TTestFlag::f9};
  r.Letter = u'\u00e7';
  r.Text = "ação";
  r.Ansi = AnsiString("ansi");
  r.Data = TBytes{1, 2, 3};
  r.ID = TQUID::CreateNew("01234567-89ab-cdef-0123-456789abcdef");
  r.Lat = -23.5f;
  r.Box = TRect{.Left = 1, .Top = 2, .Right = 30, .Bottom = 40};
  return r;
}

// Compares all eighteen fields one by one, so the round trip can check every kind at once.
bool SameEveryKind(const TEveryKind& a, const TEveryKind& b) {
  return a.I8 == b.I8 && a.U16 == b.U16 && a.I32 == b.I32 && a.U32 == b.U32 && a.I64 == b.I64 &&
         a.F32 == b.F32 && a.F64 == b.F64 && a.When == b.When && a.Flag == b.Flag && a.Color == b.Color &&
         a.Flags == b.Flags && a.Letter == b.Letter && a.Text == b.Text && a.Ansi == b.Ansi && a.Data == b.Data &&
         a.ID == b.ID && a.Lat == b.Lat && a.Box == b.Box;
}

TEST(RecordSerialization, EveryKindWritesItsNamesTypesAndOrder) {
  // Fields appear in declaration order. Integers up to 32 bits go as Integer, and both float kinds
  // and the date go as Double, but Lat goes as Single. Bools, enumerations, characters and
  // identifiers go as String text, while sets and nested records go as Bytes.
  EXPECT_EQ(FieldWireLayout<TEveryKind>(),
            "I8:Integer U16:Integer I32:Integer U32:Integer I64:Int64 F32:Double F64:Double When:Double "
            "Flag:String Color:String Flags:Bytes Letter:String Text:String Ansi:AnsiString Data:Bytes "
            "ID:String Lat:Single Box:Bytes");

  TCommParams params;
  ASSERT_TRUE(SaveRecordParams(SampleEveryKind(), params));
  ASSERT_EQ(params.GetCount(), 18);
  EXPECT_EQ(params.ReadIntegerParam("I8"), -5);  // sign-extended
  EXPECT_EQ(params.ReadIntegerParam("U16"), 65535);
  EXPECT_EQ(params.ReadIntegerParam("U32"), -2);  // same 32 bits
  EXPECT_EQ(params.ReadInt64Param("I64"), -(int64_t{1} << 40));
  EXPECT_EQ(params.ReadDoubleParam("F32"), 1.5);
  EXPECT_EQ(params.ReadDoubleParam("When"), 45000.75);
  EXPECT_EQ(params.ReadStringParam("Flag"), "True");
  EXPECT_EQ(params.ReadStringParam("Color"), "tcBlue");
  // Eleven flags take two bytes. f1 is bit 1 of byte 0, and f9 is bit 1 of byte 1, so each byte is
  // 0x02.
  EXPECT_EQ(params.ReadBytesParam("Flags"), (TBytes{0x02, 0x02}));
  EXPECT_EQ(params.ReadStringParam("Letter"), "ç");
  EXPECT_EQ(params.ReadAnsiStringParam("Ansi"), AnsiString("ansi"));
  EXPECT_EQ(params.ReadStringParam("ID"), "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(params.ReadSingleParam("Lat"), -23.5f);

  TCommParams box;
  // A rectangle is a nested block of its sides, and BottomRight inside it is another nested block
  // holding X and Y.
  ASSERT_TRUE(box.Deserialize(params.ReadBytesParam("Box")));
  EXPECT_EQ(box.ReadIntegerParam("Right"), 30);
  TCommParams corner;
  ASSERT_TRUE(corner.Deserialize(box.ReadBytesParam("BottomRight")));
  EXPECT_EQ(corner.ReadIntegerParam("X"), 30);
  EXPECT_EQ(corner.ReadIntegerParam("Y"), 40);
}

TEST(RecordSerialization, EveryKindRoundTrips) {
  const TEveryKind sent = SampleEveryKind();
  TEveryKind received;
  ASSERT_TRUE(DeserializeRecord(received, SerializeRecord(sent)));
  EXPECT_TRUE(SameEveryKind(sent, received));
  // The class interface must read back what it writes, just as the free functions do.
  EXPECT_TRUE(TRecordSerialization<TEveryKind>::Deserialize(received, TRecordSerialization<TEveryKind>::Serialize(sent)));
}

struct TABC {
  QRV_RECORD(TABC,
             QRV_F(A),
             QRV_F(B),
             QRV_F(C));
  int32_t A = 0;
  String B;
  bool C = false;
};

TEST(RecordSerialization, SmallRecordIsByteExact) {
  const TABC r{.A = 7, .B = "hi", .C = true};
  // Each parameter is written as a one-byte name length, the name, and a type byte (1 for Integer,
  // 8 for String). Then come a four-byte little-endian value length and the value. So 7 takes four
  // bytes, and the bool goes as the text True.
  const TBytes expected = {
      1, 3, 0, 0, 0,                                       // version, count 3
      1, 'A', 1, 4, 0, 0, 0, 7, 0, 0, 0,                   // "A" Integer 7
      1, 'B', 8, 2, 0, 0, 0, 'h', 'i',                     // "B" String "hi"
      1, 'C', 8, 4, 0, 0, 0, 'T', 'r', 'u', 'e',           // "C" String "True"
  };
  EXPECT_EQ(SerializeRecord(r), expected);
}

TEST(RecordSerialization, LoadFailsOnlyForMissingRequiredValues) {
  struct Case {
    const char* name;
    void (*fill)(TCommParams&);
    bool loads;
    TABC expected;
  };
  // Only A is required here. A missing or mistyped A fails the load before anything changes, since
  // A comes first. A missing B becomes empty, a missing C keeps true, and names and bool words
  // match ignoring case.
  const Case cases[] = {
      {"all present", [](TCommParams& p) { p.CreateIntegerParam("A", 1); p.CreateStringParam("B", "x"); p.CreateStringParam("C", "False"); },
       true, {.A = 1, .B = "x", .C = false}},
      {"no A", [](TCommParams& p) { p.CreateStringParam("B", "x"); }, false, {.A = 9, .B = "old", .C = true}},
      {"A of another type", [](TCommParams& p) { p.CreateStringParam("A", "1"); }, false, {.A = 9, .B = "old", .C = true}},
      {"no B: empty", [](TCommParams& p) { p.CreateIntegerParam("A", 2); }, true, {.A = 2, .B = "", .C = true}},
      {"names in other case", [](TCommParams& p) { p.CreateIntegerParam("a", 3); p.CreateStringParam("b", "y"); p.CreateStringParam("c", "false"); },
       true, {.A = 3, .B = "y", .C = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from values unlike any it loads, so kept and reset fields can be told
    // apart.
    TABC r{.A = 9, .B = "old", .C = true};
    TCommParams params;
    c.fill(params);
    EXPECT_EQ(LoadRecordParams(r, params), c.loads);
    EXPECT_EQ(r.A, c.expected.A);
    EXPECT_EQ(r.B, c.expected.B);
    EXPECT_EQ(r.C, c.expected.C);
  }
}

struct TMiddleRequired {
  QRV_RECORD(TMiddleRequired,
             QRV_F(First),
             QRV_F(Count),
             QRV_F(Last));
  String First;
  int32_t Count = 0;
  String Last;
};

TEST(RecordSerialization, MissingRequiredValueKeepsWhatWasReadBefore) {
  TMiddleRequired r{.First = "a", .Count = 4, .Last = "z"};
  TCommParams params;
  params.CreateStringParam("First", "new");
  params.CreateStringParam("Last", "new");
  // Count is an Integer with no parameter, so the load fails at the second field, after First has
  // already been overwritten.
  EXPECT_FALSE(LoadRecordParams(r, params));
  EXPECT_EQ(r.First, "new");
  EXPECT_EQ(r.Count, 4);
  EXPECT_EQ(r.Last, "z");  // the walk stopped before it
}

struct TWithEnum {
  QRV_RECORD(TWithEnum,
             QRV_F(Color),
             QRV_F(Flag));
  TTestColor Color = tcGreen;
  bool Flag = true;
};

TEST(RecordSerialization, UnknownOrMissingValueNamesKeepTheOldValue) {
  struct Case {
    const char* color;  // nullptr: absent
    TTestColor expected;
  };
  // Names compare ignoring case, and digits are not taken as an ordinal. An unknown, empty or
  // absent name keeps the old value and does not fail the load. Flag's "maybe" is likewise kept as
  // true.
  const Case cases[] = {{"tcBlue", tcBlue}, {"TCBLUE", tcBlue}, {"tcPurple", tcGreen}, {"", tcGreen}, {"3", tcGreen}, {nullptr, tcGreen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color ? c.color : "(absent)");
    TWithEnum r;
    TCommParams params;
    if (c.color) params.CreateStringParam("Color", c.color);
    params.CreateStringParam("Flag", "maybe");
    EXPECT_TRUE(LoadRecordParams(r, params));
    EXPECT_EQ(r.Color, c.expected);
    EXPECT_TRUE(r.Flag);
  }
}

TEST(RecordSerialization, EnumerationNamesComeFromTheDeclaration) {
  EXPECT_EQ(EnumCount<TTestColor>(), 3u);
  EXPECT_EQ(EnumName(tcGreen), "tcGreen");
  EXPECT_EQ(EnumName(TTestFlag::f10), "f10");
  // An ordinal past the declared names has the empty name.
  EXPECT_EQ(EnumName(static_cast<TTestColor>(7)), "");
}

TEST(RecordSerialization, AnOrdinalSkippedByTheDeclarationHasNoName) {
  static_assert(tgFour == 4 && tgSix == 6 && static_cast<int>(TTestLateStart::Second) == 3);
  // The count is 7, one past tgSix's ordinal 6, so it spans the skipped 3 as well.
  EXPECT_EQ(EnumCount<TTestGapped>(), 7u);
  EXPECT_EQ(EnumName(tgTwo), "tgTwo");
  EXPECT_EQ(EnumName(static_cast<TTestGapped>(3)), "");
  EXPECT_EQ(EnumName(tgFour), "tgFour");
  EXPECT_EQ(EnumName(tgSix), "tgSix");
  EXPECT_EQ(EnumName(static_cast<TTestLateStart>(0)), "");
  EXPECT_EQ(EnumName(TTestLateStart::Second), "Second");

  TTestGapped value = tgOne;
  EXPECT_TRUE(EnumFromName("tgFour", value));
  EXPECT_EQ(value, tgFour);
  // No text, the empty one included, reads as the gap.
  for (const char* text : {"", "3", "tgThree"}) {
    value = tgOne;
    EXPECT_FALSE(EnumFromName(text, value)) << text;
    EXPECT_EQ(value, tgOne);
  }
  TTestLateStart late = TTestLateStart::Second;
  EXPECT_FALSE(EnumFromName("", late));
  EXPECT_EQ(late, TTestLateStart::Second);

  // An ordinal that a declared name carries maps straight to that value, so 4 gives tgFour.
  EXPECT_TRUE(EnumFromOrdinal(4, value));
  EXPECT_EQ(value, tgFour);
  // A gap, and ordinals outside the enumeration, leave the value as it was.
  for (int64_t ordinal : {int64_t(3), int64_t(-1), int64_t(7), INT64_MIN}) {
    value = tgOne;
    EXPECT_FALSE(EnumFromOrdinal(ordinal, value)) << ordinal;
    EXPECT_EQ(value, tgOne);
  }
}

// The parameters a TEveryKind cannot load without, less one of them.
TCommParams RequiredParamsWithout(std::string_view missing) {
  TCommParams params;
  // Each required parameter is created with the wire type the layout gives it, so dropping one
  // name tests that field alone. The empty name drops none of them.
  for (std::string_view name : {"I8", "U16", "I32", "U32"}) {
    if (name != missing) params.CreateIntegerParam(name, 0);
  }
  if (missing != "I64") params.CreateInt64Param("I64", 0);
  for (std::string_view name : {"F32", "F64", "When"}) {
    if (name != missing) params.CreateDoubleParam(name, 0);
  }
  if (missing != "Lat") params.CreateSingleParam("Lat", 0);
  return params;
}

TEST(RecordSerialization, DefaultsOfByteAndTextLikeFieldsWhenAbsent) {
  TEveryKind r = SampleEveryKind();
  TCommParams params = RequiredParamsWithout("");
  ASSERT_TRUE(LoadRecordParams(r, params));
  EXPECT_TRUE(r.Flag);  // enumerations keep their value
  EXPECT_EQ(r.Color, tcBlue);
  // Sets, text, bytes and identifiers reset to empty when absent, while enumerations and bools
  // keep what they held.
  EXPECT_TRUE(r.Flags.IsEmpty());
  EXPECT_EQ(r.Letter, 0);
  EXPECT_EQ(r.Text, "");
  EXPECT_EQ(r.Ansi, AnsiString());
  EXPECT_TRUE(r.Data.empty());
  EXPECT_TRUE(r.ID.IsEmpty());
  // The nested rectangle loads from an empty block: its required sides are missing, so it
  // stays as it was, and that does not fail the outer load.
  EXPECT_EQ(r.Box, (TRect{.Left = 1, .Top = 2, .Right = 30, .Bottom = 40}));
}

TEST(RecordSerialization, RequiredKindsFailTheLoadWhenAbsentOrMistyped) {
  // Each required field must fail the load both when it is absent and when it is present as a
  // Cardinal, a type none of them is written as.
  for (const char* missing : {"I8", "U16", "I32", "U32", "I64", "F32", "F64", "When", "Lat"}) {
    SCOPED_TRACE(missing);
    TEveryKind r;
    TCommParams params = RequiredParamsWithout(missing);
    EXPECT_FALSE(LoadRecordParams(r, params));
    TCommParams mistyped = RequiredParamsWithout(missing);
    mistyped.CreateCardinalParam(missing, 0);
    EXPECT_FALSE(LoadRecordParams(r, mistyped));
  }
}

TEST(RecordSerialization, SharedSmallTypesTravelByFieldList) {
  // Shared small types declared outside this test use the same field lists, so their layout is
  // checked the same way.
  EXPECT_EQ(FieldWireLayout<TPreset>(), "ID:Integer Descricao:String");
  EXPECT_EQ(EnumName(tmAtencao), "tmAtencao");
  EXPECT_EQ(EnumName(mkMetadata), "mkMetadata");
}

}  // namespace
}  // namespace ostravix

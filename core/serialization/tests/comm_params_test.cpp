/*
 * Checks the parameter block's byte layout and its reading rules. Round trips pin the exact bytes
 * of all ten value types. A table of malformed blocks checks that parsing refuses each one and
 * leaves the block empty. Further tests cover lenient value lengths, strict type matching with
 * optional defaults, case-folded lookup and duplicate names, name truncation, borrowed versus
 * copied parsing, a raw size scan that decodes nothing, and the dotted name prefix.
 */
#include "core/serialization/comm_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ostravix;

namespace {

// Keeps only the low byte of each int, so one table can mix characters and hex values.
TBytes B(std::initializer_list<int> bytes) {
  TBytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A one-entry block named "V" with the given type id and value bytes.
TBytes OneEntry(int type, const TBytes& value) {
  // Layout as these tests show it: a version byte 1 and a 32-bit little-endian entry count. Each
  // entry then has a one-byte name length, the name, a type byte, a 32-bit little-endian value
  // length and the value. A 3-byte value gives the length bytes 3, 0, 0, 0.
  const auto len = static_cast<uint32_t>(value.size());
  return Concat({B({1, 1, 0, 0, 0, 1, 'V', type, int(len & 0xFF), int((len >> 8) & 0xFF),
                    int((len >> 16) & 0xFF), int(len >> 24)}),
                 value});
}

struct WireCase {
  const char* label;
  std::function<void(TCommParams&)> fill;
  int type;
  TBytes value;
};

class ParamWireTest : public testing::TestWithParam<WireCase> {};

// Checks both directions: the writer's bytes equal the hand-built entry, parsing keeps the type
// id, and serializing the parsed block reproduces the same bytes.
TEST_P(ParamWireTest, EachTypeHasItsExactBytesAndDecodesBack) {
  const WireCase& c = GetParam();
  TCommParams params;
  c.fill(params);
  const TBytes expected = OneEntry(c.type, c.value);
  EXPECT_EQ(params.Serialize(), expected);

  TCommParams back;
  ASSERT_TRUE(back.Deserialize(expected));
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetParam(0).GetParamType(), c.type);
  EXPECT_EQ(back.Serialize(), expected);
}

// Type ids run from 1 to 10 in the order listed. Numbers are stored little-endian, so -2 becomes
// FE FF FF FF. Text and bytes are stored as given, with no terminator. DateTime keeps its own id
// although its bytes are laid out like a Double.
INSTANTIATE_TEST_SUITE_P(
    AllTenTypes, ParamWireTest,
    testing::Values(
        WireCase{"Integer", [](TCommParams& p) { p.CreateIntegerParam("V", -2); }, 1, B({0xFE, 0xFF, 0xFF, 0xFF})},
        WireCase{"Cardinal", [](TCommParams& p) { p.CreateCardinalParam("V", 0x01020304u); }, 2, B({4, 3, 2, 1})},
        WireCase{"Int64", [](TCommParams& p) { p.CreateInt64Param("V", 0x0102030405060708LL); }, 3,
                 B({8, 7, 6, 5, 4, 3, 2, 1})},
        WireCase{"Double", [](TCommParams& p) { p.CreateDoubleParam("V", 1.0); }, 4,
                 B({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        WireCase{"DateTime", [](TCommParams& p) { p.CreateDateTimeParam("V", TDateTime(2.5)); }, 5,
                 B({0, 0, 0, 0, 0, 0, 0x04, 0x40})},
        WireCase{"Boolean", [](TCommParams& p) { p.CreateBooleanParam("V", true); }, 6, B({1})},
        WireCase{"AnsiString", [](TCommParams& p) { p.CreateAnsiStringParam("V", AnsiString("a\xE9")); }, 7,
                 B({'a', 0xE9})},
        WireCase{"String", [](TCommParams& p) { p.CreateStringParam("V", "a\xC3\xA9"); }, 8, B({'a', 0xC3, 0xA9})},
        WireCase{"Bytes", [](TCommParams& p) { p.CreateBytesParam("V", B({0, 0xFF, 7})); }, 9, B({0, 0xFF, 7})},
        WireCase{"Single", [](TCommParams& p) { p.CreateSingleParam("V", 1.0f); }, 10, B({0, 0, 0x80, 0x3F})}),
    [](const testing::TestParamInfo<WireCase>& info) { return std::string(info.param.label); });

TEST(ParamsWire, EmptyBlockIsFiveBytesAndReadsBack) {
  TCommParams params;
  // Five bytes: version 1 and a zero count.
  EXPECT_EQ(params.Serialize(), B({1, 0, 0, 0, 0}));
  TCommParams back;
  back.CreateIntegerParam("Old", 1);
  // Parsing replaces the block's contents, so "Old" is gone even though the new block is empty.
  EXPECT_TRUE(back.Deserialize(B({1, 0, 0, 0, 0})));
  EXPECT_EQ(back.GetCount(), 0);
}

TEST(ParamsWire, EntriesKeepInsertionOrderAndTheBlockSizeFormula) {
  TCommParams params;
  params.CreateIntegerParam("Alpha", 1);
  params.CreateStringParam("B", "xyz");
  params.CreateBooleanParam("C", false);
  const TBytes& bytes = params.Serialize();
  // 5 header bytes plus 6 fixed bytes per entry (name length, type and value length), then each
  // name and value: Alpha with 4, B with 3 and C with 1.
  EXPECT_EQ(bytes.size(), 5u + 6u * 3 + (5 + 4) + (1 + 3) + (1 + 1));
  TCommParams back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.GetParam(0).Name, "Alpha");
  EXPECT_EQ(back.GetParam(1).Name, "B");
  EXPECT_EQ(back.GetParam(2).Name, "C");
  // Lookup ignores letter case, so "b" finds "B".
  EXPECT_EQ(back.ReadStringParam("b"), "xyz");
}

struct RejectCase {
  const char* label;
  TBytes bytes;
};

class ParamsRejectTest : public testing::TestWithParam<RejectCase> {};

// A failed parse also clears the entries the block held before, so no partial state remains.
TEST_P(ParamsRejectTest, MalformedBlockIsFalseAndEmpty) {
  TCommParams params;
  params.CreateIntegerParam("Before", 5);
  EXPECT_FALSE(params.Deserialize(GetParam().bytes));
  EXPECT_EQ(params.GetCount(), 0);
  EXPECT_FALSE(params.ParamExists("Before"));
}

// A complete entry: the name "A", type Integer, length 4 and the value 7.
const TBytes kIntEntry = B({1, 'A', 1, 4, 0, 0, 0, 7, 0, 0, 0});

// The count must equal the number of entries exactly, neither more nor fewer. Type ids outside 1
// to 10 are refused. A fixed-size value shorter than its type, or a Boolean with no byte, is
// refused. So is any name or value length that runs past the end.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamsRejectTest,
    testing::Values(
        RejectCase{"Empty", {}},
        RejectCase{"FourBytes", B({1, 0, 0, 0})},
        RejectCase{"WrongVersion", B({2, 0, 0, 0, 0})},
        RejectCase{"CountAboveEntries", Concat({B({1, 2, 0, 0, 0}), kIntEntry})},
        RejectCase{"CountBelowEntries", Concat({B({1, 1, 0, 0, 0}), kIntEntry, kIntEntry})},
        RejectCase{"CountTwoWithThreeEntries", Concat({B({1, 2, 0, 0, 0}), kIntEntry, kIntEntry, kIntEntry})},
        RejectCase{"NegativeCount", Concat({B({1, 0xFF, 0xFF, 0xFF, 0xFF}), kIntEntry})},
        RejectCase{"HugeCountNoEntries", B({1, 0xFF, 0xFF, 0xFF, 0x7F})},
        RejectCase{"IntegerValueOfThreeBytes", B({1, 1, 0, 0, 0, 1, 'A', 1, 3, 0, 0, 0, 7, 0, 0})},
        RejectCase{"ShortValue", B({1, 1, 0, 0, 0, 1, 'A', 9, 5, 0, 0, 0, 1, 2})},
        RejectCase{"TypeZero", B({1, 1, 0, 0, 0, 1, 'A', 0, 0, 0, 0, 0})},
        RejectCase{"TypeEleven", B({1, 1, 0, 0, 0, 1, 'A', 11, 0, 0, 0, 0})},
        RejectCase{"LengthOf2To31", B({1, 1, 0, 0, 0, 1, 'A', 9, 0, 0, 0, 0x80, 1, 2, 3})},
        RejectCase{"LengthAllOnes", B({1, 1, 0, 0, 0, 1, 'A', 9, 0xFF, 0xFF, 0xFF, 0xFF, 1})},
        RejectCase{"NameRunsPastEnd", B({1, 1, 0, 0, 0, 200, 'A', 'B'})},
        RejectCase{"MissingValueLength", B({1, 1, 0, 0, 0, 1, 'A', 9, 0, 0})},
        RejectCase{"BooleanWithoutByte", B({1, 1, 0, 0, 0, 1, 'A', 6, 0, 0, 0, 0})}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.label); });

// A fixed-size value longer than its type is accepted and read from its leading bytes. Here six
// bytes read as the Integer 9.
TEST(ParamsWire, LongerFixedValueUsesItsFirstBytes) {
  TCommParams params;
  ASSERT_TRUE(params.Deserialize(B({1, 1, 0, 0, 0, 1, 'A', 1, 6, 0, 0, 0, 9, 0, 0, 0, 0xAA, 0xBB})));
  EXPECT_EQ(params.ReadIntegerParam("A"), 9);
}

// Only the byte 1 means True. The byte 2 reads as False and does not fail the parse.
TEST(ParamsWire, BooleanByteOtherThanOneReadsFalse) {
  TCommParams params;
  ASSERT_TRUE(params.Deserialize(B({1, 1, 0, 0, 0, 1, 'A', 6, 1, 0, 0, 0, 2})));
  EXPECT_FALSE(params.ReadBooleanParam("A"));
}

TEST(ParamsWire, NonAsciiStringRoundTripsWithUtf8Length) {
  const std::string text = "Ol\xC3\xA1 \xE2\x82\xAC \xF0\x9F\x98\x80";
  TCommParams params;
  params.CreateStringParam("S", text);
  const TBytes bytes = params.Serialize();
  // Offset 8 is the low byte of the value length, after 5 header bytes plus name length, name and
  // type. It counts UTF-8 bytes, 13 here, not characters.
  EXPECT_EQ(bytes[5 + 1 + 1 + 1], text.size());
  TCommParams back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.ReadStringParam("S"), text);
}

TEST(ParamsWire, IllFormedUtf8FromThePeerIsRepairedSoLaterSendsStayValid) {
  TCommParams params;
  // The peer's String holds ill-formed UTF-8. Reading replaces each bad sequence, so text that is
  // read and sent again parses and reads back unchanged.
  ASSERT_TRUE(params.Deserialize(B({1, 1, 0, 0, 0, 1, 'S', 8, 4, 0, 0, 0, 'a', 0xC3, 0x28, 0xFF})));
  EXPECT_EQ(params.ReadStringParam("S"), "a\xEF\xBF\xBD(\xEF\xBF\xBD");
  TCommParams again;
  again.CreateStringParam("S", params.ReadStringParam("S"));
  TCommParams back;
  ASSERT_TRUE(back.Deserialize(again.Serialize()));
  EXPECT_EQ(back.ReadStringParam("S"), params.ReadStringParam("S"));
}

TEST(ParamsRead, StrictClassMatchWithAndWithoutDefault) {
  TCommParams params;
  params.CreateCardinalParam("N", 7);
  // Reads must match the stored type exactly, so a Cardinal is not an Integer. With the default
  // flag set, a type mismatch returns the default instead of throwing, just as a missing name
  // does.
  EXPECT_THROW(params.ReadIntegerParam("N"), EInvalidParamType);
  EXPECT_EQ(params.ReadIntegerParam("N", true, -3), -3);
  EXPECT_EQ(params.ReadCardinalParam("N"), 7u);
  EXPECT_THROW(params.ReadInt64Param("N"), EInvalidParamType);
  EXPECT_THROW(params.ReadStringParam("Missing"), EParamNotFound);
  EXPECT_EQ(params.ReadStringParam("Missing", true, "def"), "def");
  // Each error kind carries a fixed message text.
  try {
    params.ReadIntegerParam("Missing");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Parameter not found");
  }
  try {
    params.ReadDoubleParam("N");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid parameter type");
  }
}

TEST(ParamsRead, DateTimeIsNotADouble) {
  TCommParams params;
  params.CreateDateTimeParam("When", TDateTime(45000.5));
  // DateTime and Double are separate types even though their values share a byte layout.
  EXPECT_THROW(params.ReadDoubleParam("When"), EInvalidParamType);
  EXPECT_EQ(params.ReadDateTimeParam("When"), TDateTime(45000.5));
}

// Case folding applies to ASCII letters only; other bytes must match exactly. Names match whole,
// never by prefix.
TEST(ParamsLookup, FoldsOnlyAsciiLetters) {
  TCommParams params;
  params.CreateIntegerParam("COUNT", 1);
  params.CreateIntegerParam("[x]", 2);
  EXPECT_TRUE(params.ParamExists("Count"));
  EXPECT_TRUE(params.ParamExists("count"));
  EXPECT_TRUE(params.ParamExists("[X]"));
  EXPECT_FALSE(params.ParamExists("{x]"));  // '[' and '{' differ by the case bit but are not letters
  EXPECT_FALSE(params.ParamExists("COUNT_"));
}

TEST(ParamsLookup, DuplicateNamesAreWrittenButLookupsFail) {
  TCommParams params;
  params.CreateIntegerParam("A", 1);
  params.CreateIntegerParam("a", 2);
  const TBytes& bytes = params.Serialize();
  TCommParams back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.GetCount(), 2);
  // Two names that fold to the same key still serialize and parse. Every lookup on such a block
  // throws, even for an unrelated name and even when a default is given.
  EXPECT_THROW(params.ParamExists("a"), EDuplicateParam);
  EXPECT_THROW(params.ReadIntegerParam("A", true, 0), EDuplicateParam);  // whatever the default says
  EXPECT_THROW(params.ParamExists("other"), EDuplicateParam);
}

// Adding or clearing entries must drop the cached bytes and the name index. The second
// serialization grows, B is found, and after clearing the block is back to the five-byte empty
// form.
TEST(ParamsLookup, ClearAndAddDropTheCacheAndTheIndex) {
  TCommParams params;
  params.CreateIntegerParam("A", 1);
  EXPECT_TRUE(params.ParamExists("A"));
  const TBytes first = params.Serialize();
  params.CreateIntegerParam("B", 2);
  const TBytes second = params.Serialize();
  EXPECT_GT(second.size(), first.size());
  EXPECT_TRUE(params.ParamExists("B"));
  params.ClearParams();
  EXPECT_FALSE(params.ParamExists("A"));
  EXPECT_EQ(params.Serialize(), B({1, 0, 0, 0, 0}));
}

TEST(ParamsLookup, LongNameIsKeptAsItsFirst255Characters) {
  const std::string longName(300, 'n');
  TCommParams params;
  // Names are cut to 255 bytes on creation because the name length takes one byte. A lookup with
  // the full 300-character name still finds the entry.
  params.CreateIntegerParam(longName, 4);
  EXPECT_EQ(params.GetParam(0).Name.size(), 255u);
  EXPECT_EQ(params.ReadIntegerParam(longName.substr(0, 255)), 4);
  EXPECT_EQ(params.ReadIntegerParam(longName), 4);
  const TBytes& bytes = params.Serialize();
  EXPECT_EQ(bytes[5], 255);
  TCommParams back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.GetParam(0).Name, longName.substr(0, 255));
}

TEST(ParamsBytes, BorrowedBytesViewTheSourceWithoutCopying) {
  TCommParams source;
  source.CreateBytesParam("Frame", B({1, 2, 3, 4}));
  source.CreateIntegerParam("N", 1);
  const TBytes wire = source.Serialize();

  TCommParams params;
  // The borrowed parse keeps views into wire, so wire must stay alive and unchanged while params
  // is used. ReadBytesView points inside it, while ReadBytesParam returns the bytes as a TBytes.
  ASSERT_TRUE(params.DeserializeBorrowed(wire.data(), wire.size()));
  const auto view = params.ReadBytesView("Frame");
  ASSERT_EQ(view.size(), 4u);
  EXPECT_GE(view.data(), wire.data());
  EXPECT_LT(view.data(), wire.data() + wire.size());
  EXPECT_EQ(params.ReadBytesParam("Frame"), B({1, 2, 3, 4}));
  EXPECT_EQ(params.Serialize(), wire);
}

TEST(ParamsBytes, CopiedBytesOutliveTheSource) {
  TCommParams params;
  {
    TCommParams source;
    source.CreateBytesParam("Frame", B({9, 8}));
    TBytes wire = source.Serialize();
    ASSERT_TRUE(params.Deserialize(wire));
    // Zeroing the source after a plain Deserialize shows that the block kept its own copy.
    std::fill(wire.begin(), wire.end(), 0);
  }
  EXPECT_EQ(params.ReadBytesParam("Frame"), B({9, 8}));
}

// A value's size is judged in the block as it lies, before anything of it is decoded.
TEST(ParamsRaw, TheLongestValueOfANameIsFoundWithoutDecoding) {
  TCommParams params;
  params.CreateStringParam("Name", "short");
  params.CreateIntegerParam("ID", 7);
  params.CreateBytesParam("NAME", TBytes(300, 'b'));  // a second of the name, of another type
  params.CreateStringParam("Other", std::string(1000, 'o'));
  const TBytes wire = params.ToBytes();
  TBytes announcingMore = wire;
  // Raising the low count byte announces five entries where the bytes hold four.
  ++announcingMore[1];  // one entry more than it holds: still read as far as it goes
  // The wire is 1353 bytes, and dropping 1100 leaves 253. The header, Name and ID end at byte 32,
  // but NAME would end at 342, so only "short", 5 bytes, survives for Name.
  TBytes cut(wire.begin(), wire.end() - 1100);  // the last entries cut off
  struct Case {
    const char* what;
    const TBytes& block;
    const char* name;
    uint64_t maxEntries;
    size_t size;
  };
  // maxEntries bounds the announced count: four entries against a bound of 3 give an empty result.
  // A count above the entries actually present is read only as far as the bytes go.
  const Case cases[] = {
      {"the longest of the entries of the name, letter case aside", wire, "name", 4, 300},
      {"an entry of a name alone", wire, "Other", 4, 1000},
      {"no entry of the name", wire, "Missing", 4, 0},
      {"a block announcing more entries than the bound: its reader refuses it", wire, "Name", 3, 0},
      {"a block announcing one entry more than it holds", announcingMore, "Name", 8, 300},
      {"a block cut short: the entries before the cut", cut, "Name", 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Returns a span into the given bytes, empty when no entry matches or the block is refused.
    const std::span<const uint8_t> value = TCommParams::LongestRawValue(c.block.data(), c.block.size(), c.name, c.maxEntries);
    EXPECT_EQ(value.size(), c.size);
    if (!value.empty()) {
      EXPECT_GE(value.data(), c.block.data());
      EXPECT_LE(value.data() + value.size(), c.block.data() + c.block.size());
    }
  }
}

TEST(ParamsPrefix, DottedNamesAreOffSoPrefixesConcatenate) {
  TCommParams params;
  std::string prefix = "Recording";
  // With DottedNames off the prefix is left as it is. With it on, a dot is appended to a non-empty
  // prefix, and an empty prefix stays empty.
  params.DottedParamPrefix(prefix);
  EXPECT_EQ(prefix + "Edge", "RecordingEdge");
  params.DottedNames = true;
  params.DottedParamPrefix(prefix);
  EXPECT_EQ(prefix, "Recording.");
  std::string empty;
  params.DottedParamPrefix(empty);
  EXPECT_EQ(empty, "");
}

}  // namespace

/*
 * Checks field-list serialization for classes and records: which entries a walk writes, in what
 * order, and how each kind travels. A QRV_OBJECT hierarchy shows that a save starts at the runtime
 * class, writes its own fields, then each ancestor's, and refuses a class with no declaration of
 * its own. QRV_RECORD types, one nested inside another, show how a callback carries fields with no
 * wire form, at their place and within the block of their level. Further cases cover bytes that do
 * not parse, overlapping rectangle fields, out-of-range floats and the storage bytes of sets.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "core/serialization/geometry.h"
#include "core/serialization/record_serialization.h"
#include "core/tests/block_of.h"

namespace ostravix {
namespace {

// Enum values travel as their names, so Level saves as the String "tlAdmin".
QRV_ENUM(TTestLevel, uint8_t, tlNone, tlControl, tlAdmin);

class TTestBase : public TFieldListObject {
  QRV_OBJECT(TTestBase, TFieldListObject,
             QRV_F(OK));
  // Saved as the String "True" when set, not as a Boolean entry.
  bool OK = false;

private:
  int32_t hidden_ = 0;  // private: never listed, never sent
};

class TTestMiddle : public TTestBase {
  QRV_OBJECT(TTestMiddle, TTestBase,
             QRV_F(Name));
  String Name;
};

class TTestLeaf : public TTestMiddle {
  QRV_OBJECT(TTestLeaf, TTestMiddle,
             QRV_F(Level),
             QRV_F(ID));
  TTestLevel Level = tlNone;
  TQUID ID;
};

// An empty own field list still counts as a declaration, so a walk of this class goes on through
// Level, ID, Name and OK.
class TTestNoOwnFields : public TTestLeaf {
  QRV_OBJECT(TTestNoOwnFields, TTestLeaf);
};

// Forgot QRV_OBJECT: walking it as its ancestor would lose Extra.
class TTestForgotFieldList : public TTestLeaf {
public:
  // Never written. The runtime class has no field list of its own, so SaveClassParams refuses the
  // object outright instead of walking it as TTestLeaf.
  String Extra;
};

// Sets one field at each level of the hierarchy, so a walk that skips a level shows up as a
// missing name.
TTestLeaf SampleLeaf() {
  TTestLeaf leaf;
  leaf.OK = true;
  leaf.Name = "cam";
  leaf.Level = tlAdmin;
  leaf.ID = TQUID::CreateNew("00000000-0000-0000-0000-0000000000ff");
  return leaf;
}

TEST(ClassSerialization, OwnFieldsFirstThenEachAncestorsOfTheRuntimeClass) {
  const TTestLeaf leaf = SampleLeaf();
  // Saved through a base reference: the walk follows the runtime class, TTestLeaf, not the static
  // type.
  const TFieldListObject& object = leaf;
  TCommParams params;
  ASSERT_TRUE(TClassSerialization::SaveClassParams(object, params));
  // Leaf level first, with Level and ID in declaration order, then TTestMiddle's Name, then
  // TTestBase's OK. The private hidden_ never appears.
  EXPECT_EQ(ParamNames(params), (std::vector<std::string>{"Level", "ID", "Name", "OK"}));
  EXPECT_EQ(params.ReadStringParam("Level"), "tlAdmin");
  EXPECT_EQ(params.ReadStringParam("OK"), "True");
  // FieldWireLayout lists each field's wire type in walk order. Here every field travels as a
  // String, the Boolean and the enum included.
  EXPECT_EQ(FieldWireLayout<TTestLeaf>(), "Level:String ID:String Name:String OK:String");

  TTestLeaf loaded;
  TFieldListObject& target = loaded;
  ASSERT_TRUE(TClassSerialization::LoadClassParams(target, params));
  EXPECT_TRUE(loaded.OK);
  EXPECT_EQ(loaded.Name, "cam");
  EXPECT_EQ(loaded.Level, tlAdmin);
  EXPECT_EQ(loaded.ID, leaf.ID);
}

TEST(ClassSerialization, ExplicitClassWalksThatClassAndItsAncestorsOnly) {
  const TTestLeaf leaf = SampleLeaf();
  TCommParams params;
  // The template argument picks the class the walk starts at. TTestLeaf's Level and ID are skipped
  // even though the object holds them.
  ASSERT_TRUE(TClassSerialization::SaveClassParams<TTestMiddle>(leaf, params));
  EXPECT_EQ(ParamNames(params), (std::vector<std::string>{"Name", "OK"}));
}

TEST(ClassSerialization, SubclassWithoutFieldsStillWalksItsAncestors) {
  TTestNoOwnFields object;
  object.Name = "x";
  TCommParams params;
  ASSERT_TRUE(TClassSerialization::SaveClassParams(object, params));
  EXPECT_EQ(ParamNames(params), (std::vector<std::string>{"Level", "ID", "Name", "OK"}));
}

TEST(ClassSerialization, ClassNamesAreTheExactDeclaredNames) {
  // ClassNameOf works at compile time and returns the declared name exactly.
  static_assert(ClassNameOf<TTestLeaf>() == "TTestLeaf");
  TTestNoOwnFields object;
  const TFieldListObject& base = object;
  EXPECT_EQ(base.GetClassName(), "TTestNoOwnFields");
}

TEST(ClassSerialization, RuntimeClassWithoutItsOwnFieldListIsRefused) {
  TTestForgotFieldList object;
  TCommParams params;
  EXPECT_FALSE(TClassSerialization::SaveClassParams(object, params));
  // A refused save appends nothing to params.
  EXPECT_EQ(params.GetCount(), 0);
  params.CreateStringParam("Name", "n");
  // The load is refused before any field is read, so Name stays empty even though params holds
  // "Name".
  EXPECT_FALSE(TClassSerialization::LoadClassParams(object, params));
  EXPECT_EQ(object.Name, "");
}

// A record holding a kind with no wire form, with one inside a nested record too.
struct TPair {
  // Value is required on load and Key is not. An unreadable block therefore fails this record, yet
  // Key is still cleared.
  QRV_RECORD(TPair,
             QRV_F(Key),
             QRV_F(Value));
  String Key;
  int32_t Value = 0;
};

struct TInnerWithList {
  // Pairs has no wire form. On save and on load, a callback, when given, handles it at its place
  // in the field order.
  QRV_RECORD(TInnerWithList,
             QRV_UNSUPPORTED_F(Pairs),
             QRV_F(Tail));
  std::vector<TPair> Pairs;
  String Tail;
};

struct TOuterWithList {
  QRV_RECORD(TOuterWithList,
             QRV_F(Before),
             QRV_UNSUPPORTED_F(Pairs),
             QRV_F(Inner),
             QRV_F(After));
  String Before;
  std::vector<TPair> Pairs;
  // The nested record travels as one Bytes entry holding its own block. The callback for its Pairs
  // runs against that inner block.
  TInnerWithList Inner;
  String After;
};

TEST(UnsupportedFieldCallback, CalledInFieldOrderWithTheBlockOfItsLevel) {
  TOuterWithList r;
  r.Before = "b";
  r.Pairs = {{.Key = "k", .Value = 1}};
  r.After = "a";
  std::vector<std::string> calls;
  const TUnsupportedFieldTypeProc save = [&](std::string_view field, TCommParams& params) {
    calls.emplace_back(field);
    // Records how many entries the block held when the field was reached. That is 1 in the outer
    // block, where Before is already written, and 0 inside Inner, where Pairs comes first.
    params.CreateIntegerParam(std::string(field) + "Count", params.GetCount());
  };
  TCommParams params;
  ASSERT_TRUE(SaveRecordParams(r, params, save));
  EXPECT_EQ(calls, (std::vector<std::string>{"Pairs", "Pairs"}));  // outer, then inside Inner
  EXPECT_EQ(ParamNames(params), (std::vector<std::string>{"Before", "PairsCount", "Inner", "After"}));
  EXPECT_EQ(params.ReadIntegerParam("PairsCount"), 1);  // written at the field's place
  TCommParams inner;
  ASSERT_TRUE(inner.Deserialize(params.ReadBytesParam("Inner")));
  EXPECT_EQ(ParamNames(inner), (std::vector<std::string>{"PairsCount", "Tail"}));
  // The layout reports Pairs as callback and Inner as Bytes. The nested record's own fields are
  // not listed at this level.
  EXPECT_EQ(FieldWireLayout<TOuterWithList>(), "Before:String Pairs:callback Inner:Bytes After:String");
}

TEST(UnsupportedFieldCallback, ReadsTheFieldOnLoadAndWithoutOneTheFieldIsLeftAlone) {
  // Pairs carried as a count and one nested block per pair.
  TOuterWithList sent;
  sent.Pairs = {{.Key = "a", .Value = 1}, {.Key = "b", .Value = 2}};
  const TUnsupportedFieldTypeProc save = [&](std::string_view, TCommParams& params) {
    // Sends the two pairs as PairsCount plus "Pair0" and "Pair1", each a record block. The
    // callback ignores its level, so Inner's block receives the same entries too.
    params.CreateIntegerParam("PairsCount", static_cast<int32_t>(sent.Pairs.size()));
    for (size_t i = 0; i < sent.Pairs.size(); ++i) params.CreateBytesParam("Pair" + std::to_string(i), SerializeRecord(sent.Pairs[i]));
  };
  const TBytes bytes = SerializeRecord(sent, save);

  TOuterWithList received;
  received.Pairs = {{.Key = "old"}};
  // With no load callback, Pairs is skipped and keeps its stale single element.
  ASSERT_TRUE(DeserializeRecord(received, bytes));
  ASSERT_EQ(received.Pairs.size(), 1u);  // no callback: unchanged

  // The callback runs once per level, and the outer block comes first. Only that first call fills
  // Pairs; the call for Inner returns at once.
  bool inOuter = true;
  const TUnsupportedFieldTypeProc load = [&](std::string_view, TCommParams& params) {
    if (!inOuter) return;
    inOuter = false;
    // assign replaces the old element with PairsCount fresh pairs, two here, before each one is
    // loaded from its block.
    received.Pairs.assign(static_cast<size_t>(params.ReadIntegerParam("PairsCount", true)), {});
    for (size_t i = 0; i < received.Pairs.size(); ++i) {
      DeserializeRecord(received.Pairs[i], params.ReadBytesView("Pair" + std::to_string(i), true));
    }
  };
  ASSERT_TRUE(DeserializeRecord(received, bytes, load));
  ASSERT_EQ(received.Pairs.size(), 2u);
  EXPECT_EQ(received.Pairs[1].Key, "b");
  EXPECT_EQ(received.Pairs[1].Value, 2);
}

TEST(UnsupportedFieldCallback, AnExceptionEndsTheWalkWithFalse) {
  TOuterWithList r;
  r.Before = "b";
  // The throw happens at Pairs, after Before is written. The walk stops with False and keeps what
  // it wrote, so Inner and After are missing.
  const TUnsupportedFieldTypeProc failing = [](std::string_view, TCommParams&) { throw std::runtime_error("x"); };
  TCommParams params;
  EXPECT_FALSE(SaveRecordParams(r, params, failing));
  EXPECT_EQ(ParamNames(params), (std::vector<std::string>{"Before"}));
}

TEST(RecordSerialization, BytesThatDoNotParseLoadLikeAnEmptyBlock) {
  // Four bytes cannot form a block, since the smallest is five. The record loads as if from an
  // empty block, and fields absent from it are cleared, as Key and Tail show.
  const TBytes garbage = {0xde, 0xad, 0xbe, 0xef};
  TPair withRequired{.Key = "k", .Value = 5};
  EXPECT_FALSE(DeserializeRecord(withRequired, garbage));  // Value is required
  EXPECT_EQ(withRequired.Key, "");

  TInnerWithList textOnly;
  textOnly.Tail = "t";
  // TInnerWithList has no required field, so loading from nothing still succeeds.
  EXPECT_TRUE(DeserializeRecord(textOnly, garbage));
  EXPECT_EQ(textOnly.Tail, "");
}

TEST(RecordSerialization, RectangleCornersOverlapItsSides) {
  // TRect lists its four sides and then its two corners. The corners are point records, loaded
  // after the sides.
  EXPECT_EQ(FieldWireLayout<TRect>(),
            "Left:Integer Top:Integer Right:Integer Bottom:Integer TopLeft:Bytes BottomRight:Bytes");
  // A corner read after the sides wins, as the overlapping storage of the original does.
  TCommParams params;
  for (const char* side : {"Left", "Top", "Right", "Bottom"}) params.CreateIntegerParam(side, 1);
  // Only TopLeft is sent. It loads after Left and Top and overwrites them with 7 and 8, while
  // Right and Bottom keep the 1 from the sides.
  params.CreateBytesParam("TopLeft", SerializeRecord(TPoint{.X = 7, .Y = 8}));
  TRect r;
  ASSERT_TRUE(LoadRecordParams(r, params));
  EXPECT_EQ(r, (TRect{.Left = 7, .Top = 8, .Right = 1, .Bottom = 1}));
}

struct TSingleOnly {
  QRV_RECORD(TSingleOnly,
             QRV_F(V));
  float V = 0;
};

// A Double too large for a float still loads into the Single field without failing. It narrows to
// infinity with its sign kept.
TEST(RecordSerialization, DoubleOutOfSingleRangeLoadsAsInfinity) {
  for (double d : {1e300, -1e300}) {
    TCommParams params;
    params.CreateDoubleParam("V", d);
    TSingleOnly r;
    ASSERT_TRUE(LoadRecordParams(r, params));
    EXPECT_EQ(r.V, d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
  }
}

QRV_ENUM(TEightValues, uint8_t, e0, e1, e2, e3, e4, e5, e6, e7);
QRV_ENUM(TTenValues, uint8_t, t0, t1, t2, t3, t4, t5, t6, t7, t8, t9);

TEST(SetLayout, StorageBytesAsTheOriginalLaysThemOut) {
  // One byte holds up to eight values and two bytes hold ten. 17 values need three bytes, which
  // round up to four; 25 also take four; 33 take five.
  static_assert(TSet<TEightValues>::kStorageSize == 1);
  static_assert(TSet<TTenValues>::kStorageSize == 2);
  static_assert(SetStorageSize(17) == 4);  // three bytes round up to four
  static_assert(SetStorageSize(25) == 4);
  static_assert(SetStorageSize(33) == 5);

  const TSet<TEightValues> s{e1, e5};
  ASSERT_EQ(s.Bytes().size(), 1u);
  // Value n sets bit n: e1 gives 0x02 and e5 gives 0x20, so together they make 0x22.
  EXPECT_EQ(s.Bytes()[0], 0x22);

  struct Case {
    TBytes stored;
    TBytes loaded;
  };
  // FromBytes always yields the storage size, two bytes for ten values. Short input is padded with
  // zeros and extra bytes are ignored. In the second byte only t8 and t9 are kept, so 0xff becomes
  // 0x03.
  const Case cases[] = {
      {{}, {0, 0}},
      {{0x01}, {0x01, 0}},              // short: the missing byte is zero
      {{0x01, 0x02, 0xff}, {0x01, 0x02}},  // extra bytes ignored
      {{0x00, 0xff}, {0x00, 0x03}},      // bits past t9 dropped
  };
  for (const Case& c : cases) {
    const auto set = TSet<TTenValues>::FromBytes(c.stored);
    EXPECT_EQ(TBytes(set.Bytes().begin(), set.Bytes().end()), c.loaded);
  }
  TSet<TTenValues> t{t0, t9};
  EXPECT_TRUE(t.Contains(t9));
  t.Exclude(t9);
  EXPECT_FALSE(t.Contains(t9));
  // Here + is set union.
  EXPECT_EQ(t + TSet<TTenValues>{t3}, (TSet<TTenValues>{t0, t3}));
}

}  // namespace
}  // namespace ostravix

/*
 * Pins the wire form of the registration answers and of the object description and status lists.
 * It checks the exact bytes GetParams writes, the field layouts of the list records, and what
 * LoadParams and LoadRegistrationResult return and leave behind when a key is absent, of the wrong
 * type or unparsable. Expected blocks are built either from raw byte text with WireBytes or key by
 * key with WireBlock, then compared with ToBytes or SerializeRecord output.
 */
#include "model/registration/registration_commands.h"

#include <gtest/gtest.h>

#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"
#include "video/encoders/video_encoder.h"

namespace ostravix {
namespace {

// The encoders' rate-control mode and the column kind of the same name live side by side.
static_assert(rcBitrate == 1);
// Pins the ordinals of both enumerations that use the name rcBitrate, so reordering either one
// fails to compile here.
static_assert(static_cast<int>(TRegistrationExtendedColumnType::rcBitrate) == 116);
static_assert(static_cast<int>(TRegistrationExtendedColumnType::rcMetadataOffset) == 121);

// A subclass that keeps the base's codec, as many registration answers do.
class TTestCameraRegistrationResult : public TCommCommandRegistrationResult {
  // Camera is the subclass's own field; the expected block shows it written before the inherited
  // RegistrationError, which still travels by name.
  QRV_OBJECT(TTestCameraRegistrationResult, TCommCommandRegistrationResult,
             QRV_F(Camera));
  String Camera;
};

// The base codec writes RegistrationError as a String holding the enumerator's name; the byte text
// and the total size pin the whole block, header included.
TEST(RegistrationResultTest, BaseCodecSendsTheCodeByName) {
  TCommCommandRegistrationResult command(reNoRights);
  const TBytes bytes = command.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBytes(R"(01 01 00 00 00 11 "RegistrationError" 08 0A 00 00 00 "reNoRights")"));
  EXPECT_EQ(bytes.size(), 38u);
}

TEST(RegistrationResultTest, SubclassKeepingTheCodecSendsItsOwnFieldsFirst) {
  TTestCameraRegistrationResult command;
  command.Camera = "cam-1";
  command.RegistrationError = reObjectNotFound;
  EXPECT_EQ(command.GetParams().ToBytes(),
            WireBlock().String("Camera", "cam-1").String("RegistrationError", "reObjectNotFound").Build());
}

// SaveRegistrationResult writes the same key as an Integer holding the ordinal, unlike the String
// that GetParams writes for the base class; reNoRights is ordinal 10 here.
TEST(RegistrationResultTest, SaveRegistrationResultWritesTheOrdinal) {
  TCommCommandRegistrationResult command(reNoRights);
  TCommParams params;
  EXPECT_TRUE(command.SaveRegistrationResult(params));
  EXPECT_EQ(params.ToBytes(), WireBytes(R"(01 01 00 00 00 11 "RegistrationError" 01 04 00 00 00 0A 00 00 00)"));
}

// Each command starts at reObjectNotFound, ordinal 2, so the failing cases show that a failed load
// leaves the field as it was. An Integer of 266 keeps its low byte, 266 - 256 = 10, and 200 loads
// unchanged although no enumerator has it; only the Integer form is accepted.
TEST(RegistrationResultTest, LoadRegistrationResultWantsAnInteger) {
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    int ordinal;  // what the field holds afterwards
  };
  const Case cases[] = {
      {"the base codec's String form", WireBlock().String("RegistrationError", "reNoRights").Build(), false, 2},
      {"absent", WireBlock().Build(), false, 2},
      {"an Integer keeps its low byte", WireBlock().Integer("RegistrationError", 266).Build(), true, 10},
      {"an ordinal past the last value", WireBlock().Integer("RegistrationError", 200).Build(), true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandRegistrationResult command(reObjectNotFound);
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadRegistrationResult(params), c.loads);
    EXPECT_EQ(static_cast<int>(command.RegistrationError), c.ordinal);
  }
  // A code outside the enumeration has no name, and travels so by field list.
  EXPECT_EQ(EnumName(static_cast<TRegistrationError>(200)), "");
}

// Even with no items the list travels: the List key holds a nested block whose only key is the
// count CO, set to zero.
TEST(ObjectDescriptionListTest, EmptyListTravelsAsACountOnly) {
  TCommCommandObjectDescriptionList command;
  const TBytes bytes = command.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBytes(R"(01 01 00 00 00 04 "List" 09 11 00 00 00 01 01 00 00 00 02 "CO" 01 04 00 00 00 00 00 00 00)"));
  EXPECT_EQ(bytes.size(), 32u);
}

// Pins key names, their order and their wire kinds; Booleans such as AutoShow travel as Strings,
// and the enumeration fields ColumnType and ValueType travel by name.
TEST(ObjectDescriptionListTest, RecordLayoutsArePinned) {
  EXPECT_EQ(FieldWireLayout<TSerializableObjectDescriptionListRecord>(),
            "QUID:String Name:String Description:String ExtendedColumns:Bytes");
  EXPECT_EQ(FieldWireLayout<TRegistrationExtendedColumn>(),
            "ColumnType:String Value:Bytes AutoShow:String CanBeHidden:String Width:Integer");
  EXPECT_EQ(FieldWireLayout<TRegistrationExtendedColumnValue>(), "ValueType:String Str:String Int64:Int64 Float:Double");
  EXPECT_EQ(FieldWireLayout<TSerializableObjectStatusListRecord>(),
            "Name:String Description:String Address:String Status:String");
}

// Column kinds travel as the enumerator's name exactly as spelled, so renaming an enumerator
// changes the bytes. Value is built separately because it travels as Bytes holding its own record,
// and the Booleans are written as "True" and "False".
TEST(ObjectDescriptionListTest, ColumnKindsTravelAsSpelled) {
  TRegistrationExtendedColumn column;
  column.ColumnType = TRegistrationExtendedColumnType::rcWrittingToDisk;
  column.Value = {evInteger, "12", 12, 0};
  column.AutoShow = true;
  column.Width = 80;
  const TBytes value = WireBlock()
                           .String("ValueType", "evInteger")
                           .String("Str", "12")
                           .Int64("Int64", 12)
                           .Double("Float", 0)
                           .Build();
  EXPECT_EQ(SerializeRecord(column), WireBlock()
                                         .String("ColumnType", "rcWrittingToDisk")
                                         .Bytes("Value", value)
                                         .String("AutoShow", "True")
                                         .String("CanBeHidden", "False")
                                         .Integer("Width", 80)
                                         .Build());

  TRegistrationExtendedColumn read;
  // A block carrying only ColumnType and Width still deserializes, so the other keys are optional
  // for this record.
  ASSERT_TRUE(DeserializeRecord(
      read, WireBlock().String("ColumnType", "rcRecordingMediaPofile").Integer("Width", 1).Build()));
  EXPECT_EQ(read.ColumnType, TRegistrationExtendedColumnType::rcRecordingMediaPofile);
}

// Columns are serialized into the item's ExtendedColumns bytes, so they come back only after a
// second Deserialize. Each value keeps its Str text beside its typed fields as sent, for example
// evString with "4" and zero numbers. The second item checks that a zero identifier and empty
// column bytes survive too.
TEST(ObjectDescriptionListTest, RoundTripKeepsTheColumnsAsTheSenderMadeThem) {
  TRegistrationExtendedColumns columns;
  columns.Add({TRegistrationExtendedColumnType::rcUserPolicyLimitSimultaneosCameraView, {evString, "4", 0, 0}, true,
               false, 40});
  columns.Add({TRegistrationExtendedColumnType::rcFPS, {evFloat, "7.5", 0, 7.5}, false, true, 20});

  TCommCommandObjectDescriptionList sent;
  sent.List.Add({TQUID::CreateNew("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), "Entrada", "Portaria", columns.Serialize()});
  sent.List.Add({TQUID{}, "Saída", "", {}});

  TCommParams received;
  ASSERT_TRUE(received.Deserialize(sent.GetParams().ToBytes()));
  TCommCommandObjectDescriptionList loaded;
  ASSERT_TRUE(loaded.LoadParams(received));
  ASSERT_EQ(loaded.List.Count(), 2);
  EXPECT_EQ(loaded.List[0], sent.List[0]);
  EXPECT_EQ(loaded.List[1], sent.List[1]);

  TRegistrationExtendedColumns readColumns;
  ASSERT_TRUE(readColumns.Deserialize(loaded.List[0].ExtendedColumns));
  ASSERT_EQ(readColumns.Count(), 2);
  EXPECT_EQ(readColumns[0], columns[0]);
  EXPECT_EQ(readColumns[1], columns[1]);
}

// Both list commands answer alike: a List that is absent, of another type or unparsable loads as
// an empty list and returns true, while a count of 2 with no REC keys fails. Each starts with a
// stale item, so a count of 0 shows the list is cleared in every case, the failing one included.
TEST(ObjectDescriptionListTest, LoadAnswersTheListsResult) {
  const TBytes oneItem = WireBlock()
                             .Integer("CO", 1)
                             .Bytes("REC0", WireBlock().String("Name", "a").Build())
                             .Build();
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    int count;
  };
  const Case cases[] = {
      {"no List: an empty list", WireBlock().Build(), true, 0},
      {"List of another type: an empty list", WireBlock().String("List", "x").Build(), true, 0},
      {"List that does not parse: an empty list", WireBlock().Bytes("List", {0xde, 0xad}).Build(), true, 0},
      {"one item", WireBlock().Bytes("List", oneItem).Build(), true, 1},
      {"an item missing", WireBlock().Bytes("List", WireBlock().Integer("CO", 2).Build()).Build(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    TCommCommandObjectDescriptionList descriptions;
    descriptions.List.Add({TQUID{}, "stale", "", {}});
    EXPECT_EQ(descriptions.LoadParams(params), c.loads);
    EXPECT_EQ(descriptions.List.Count(), c.count);

    TCommCommandObjectStatusList statuses;
    statuses.List.Add({"stale", "", "", ""});
    EXPECT_EQ(statuses.LoadParams(params), c.loads);
    EXPECT_EQ(statuses.List.Count(), c.count);
  }
}

// Pins the nested layout: List holds the count CO and one REC0 block per item, with the four
// strings in layout order.
TEST(ObjectStatusListTest, RoundTrip) {
  TCommCommandObjectStatusList sent;
  sent.List.Add({"Monitor 1", "Sala 2", "10.0.0.7:8610", "Conectado"});
  const TBytes bytes = sent.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBlock()
                       .Bytes("List", WireBlock()
                                          .Integer("CO", 1)
                                          .Bytes("REC0", WireBlock()
                                                             .String("Name", "Monitor 1")
                                                             .String("Description", "Sala 2")
                                                             .String("Address", "10.0.0.7:8610")
                                                             .String("Status", "Conectado")
                                                             .Build())
                                          .Build())
                       .Build());
  TCommParams received;
  ASSERT_TRUE(received.Deserialize(bytes));
  TCommCommandObjectStatusList loaded;
  ASSERT_TRUE(loaded.LoadParams(received));
  ASSERT_EQ(loaded.List.Count(), 1);
  EXPECT_EQ(loaded.List[0], sent.List[0]);
}

}  // namespace
}  // namespace ostravix

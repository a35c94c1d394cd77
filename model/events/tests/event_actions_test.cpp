/*
 * Tests the set of event actions and receivers in three forms: its own codec
 * (SaveParams/ReadParams under a key prefix, and Serialize/Deserialize), the field-list form used
 * when a record embeds it through QRV_RECORD, and the three-argument Deserialize that falls back
 * to the old-text converter. Most tests start from SampleSet, a filled set, so that a read or
 * reset visibly clears what was there before.
 */
#include "model/events/event_actions.h"

#include <gtest/gtest.h>

#include "core/base/date_text.h"
#include "model/events/tests/action_blocks.h"

namespace ostravix {
namespace {

// A record of the test's own that embeds a set by field list, as configuration records do.
struct TRuleWithActions {
  // QRV_RECORD names the fields SerializeRecord writes; EventActions goes out as a nested block
  // under its own name, as the field-list test below expects.
  QRV_RECORD(TRuleWithActions,
             QRV_F(Active),
             QRV_F(EventActions));
  bool Active = false;
  TEventActions EventActions;
};

// Two actions, one with a schedule and one with empty schedule bytes, and both receiver strings
// filled.
TEventActions SampleSet() {
  TEventActionPlaySoundData sound;
  sound.Filename = "Alarm07.wav";
  TEventActions set;
  set.SetActions(TEventActionRecordArray{{eaPlaySound, sound.Serialize(), WeekScheduleBlock("a")},
                                         {eaSendMessage, TEventActionSendMessageData{"hi"}.Serialize(), {}}});
  set.Receivers = {"ops", "joe"};
  return set;
}

// Starts from a filled set so SetDefaults must clear it; the literal size is checked alongside the
// key-by-key comparison.
TEST(EventActionsTest, DefaultSetIsSixtyThreeBytesWithEmptyActions) {
  TEventActions set = SampleSet();
  set.SetDefaults();
  const TBytes bytes = set.Serialize();
  EXPECT_EQ(bytes.size(), 63u);
  EXPECT_EQ(bytes,
            WireBlock().Bytes("Actions", {}).String("ReceiversUserGroups", "").String("ReceiversUsers", "").Build());
}

// Even an empty array produces a list block holding "Count" 0, so after SetActions({}) Actions is
// not the empty bytes a default set holds.
TEST(EventActionsTest, NoActionsStillMakeAListBlockHoldingCountZero) {
  TEventActions set;
  set.SetActions({});
  const TBytes countZero{0x01, 0x01, 0x00, 0x00, 0x00, 0x05, 'C',  'o',  'u',  'n',
                         't',  0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(set.Actions, countZero);
}

TEST(EventActionsTest, FirstActionTravelsAsItem1) {
  const TEventActions set = SampleSet();
  // ItemList numbers from 1, so the first action must travel as "Item1".
  EXPECT_EQ(set.Actions,
            ItemList({ActionItemBlock("PLAY_SOUND",
                                      WireBlock()
                                          .String("Filename", "Alarm07.wav")
                                          .Integer("RepeatType", 0)
                                          .Integer("PlayTime", 5)
                                          .Build(),
                                      WeekScheduleBlock("a")),
                      ActionItemBlock("SEND_MESSAGE", WireBlock().String("MessageText", "hi").Build(), {})}));
}

TEST(EventActionsTest, OwnCodecWritesUnderThePrefixAndReadsBack) {
  const TEventActions set = SampleSet();
  TCommParams params;
  // The prefix is joined straight onto each key name, with no separator.
  set.SaveParams(params, "Alarm");
  EXPECT_EQ(params.ToBytes(), WireBlock()
                                  .Bytes("AlarmActions", set.Actions)
                                  .String("AlarmReceiversUserGroups", "ops")
                                  .String("AlarmReceiversUsers", "joe")
                                  .Build());
  TEventActions back;
  back.ReadParams(params, "Alarm");
  EXPECT_EQ(back, set);

  // Serialize writes the same keys with no prefix.
  EXPECT_EQ(set.Serialize(), WireBlock()
                                 .Bytes("Actions", set.Actions)
                                 .String("ReceiversUserGroups", "ops")
                                 .String("ReceiversUsers", "joe")
                                 .Build());
  EXPECT_TRUE(back.Deserialize(set.Serialize()));
  EXPECT_EQ(back, set);
}

// A filled set shows ReadParams starts from defaults: "Actions" stored as a string and the users
// stored as an integer are skipped and stay empty, while the correctly typed groups value is read.
TEST(EventActionsTest, ReadingStartsFromDefaultsAndSkipsAbsentOrMistypedKeys) {
  TCommParams params =
      ParseBlock(WireBlock()
                     .String("AlarmActions", "x")
                     .String("AlarmReceiversUserGroups", "g")
                     .Integer("AlarmReceiversUsers", 5)
                     .Build());
  TEventActions set = SampleSet();
  set.ReadParams(params, "Alarm");
  EXPECT_TRUE(set.Actions.empty());
  EXPECT_EQ(set.Receivers.UserGroups, "g");
  EXPECT_EQ(set.Receivers.Users, "");
}

// Empty bytes, junk and a cut-off block all return true and leave a default set; a block that does
// not parse counts as empty, not as a failure.
TEST(EventActionsTest, BytesThatDoNotParseReadAsDefaultsAndTrue) {
  for (const TBytes& data : {TBytes{}, TBytes{7, 7, 7}, TBytes{1, 5, 0, 0, 0}}) {
    TEventActions set = SampleSet();
    EXPECT_TRUE(set.Deserialize(data));
    EXPECT_EQ(set, TEventActions{});
  }
}

// Names are compared without regard to case, so these two keys collide and the read returns false.
TEST(EventActionsTest, BlockWithTwoEqualNamesFailsTheRead) {
  TEventActions set;
  EXPECT_FALSE(set.Deserialize(WireBlock().String("ReceiversUsers", "a").String("receiversusers", "b").Build()));
}

// Booleans travel here as the strings "True"/"False", and the receivers nest under "Receivers"
// with short names, unlike the flat keys of the own codec.
TEST(EventActionsTest, FieldListFormNestsReceiversAndRoundTrips) {
  TRuleWithActions rule;
  rule.Active = true;
  rule.EventActions = SampleSet();
  const TBytes bytes = SerializeRecord(rule);
  EXPECT_EQ(bytes, WireBlock()
                       .String("Active", "True")
                       .Bytes("EventActions",
                              WireBlock()
                                  .Bytes("Actions", rule.EventActions.Actions)
                                  .Bytes("Receivers",
                                         WireBlock().String("UserGroups", "ops").String("Users", "joe").Build())
                                  .Build())
                       .Build());
  TRuleWithActions back;
  EXPECT_TRUE(DeserializeRecord(back, bytes));
  EXPECT_EQ(back.EventActions, rule.EventActions);
}

// The old text is used only when the new block is empty; any byte at all, even one that does not
// parse, makes the new block win.
TEST(EventActionsTest, ThreeArgumentFormReadsOnlyTheNewBlockWhenItHoldsAnyByte) {
  const String oldText = Pack({"AR:" + Pack({"UGR:old"})});
  TEventActions set;
  EXPECT_TRUE(set.Deserialize(SampleSet().Serialize(), oldText, false));
  EXPECT_EQ(set, SampleSet());

  // With an empty new block the converter runs; the old text has no active blocks, so Actions is a
  // list with no items and "UGR" fills the user groups.
  EXPECT_TRUE(set.Deserialize(TBytes{}, oldText, false));
  EXPECT_EQ(set.Receivers.UserGroups, "old");
  EXPECT_EQ(ActionItems(set.Actions).size(), 0u);

  // An unparsable new block still wins over the old text.
  EXPECT_TRUE(set.Deserialize(TBytes{0xFF}, oldText, false));
  // The unparsable byte reads as defaults, so the groups taken from the old text by the previous
  // call are cleared as well.
  EXPECT_EQ(set, TEventActions{});
}

// An output "TP" that is not a number makes the converter raise EConvertError, which Deserialize
// lets through; the set has already been reset by then, so nothing of SampleSet is left.
TEST(EventActionsTest, ThreeArgumentFormLetsTheConvertersErrorPass) {
  const String output = Pack({"NO:io", "TP:x", "ID:1"});
  const String badOutput = Pack({"SA:" + Pack({"AT:1", "DSA:" + Pack({"CO:1", "REG0:" + output})})});
  TEventActions set = SampleSet();
  EXPECT_THROW(set.Deserialize(TBytes{}, badOutput, false), EConvertError);
  EXPECT_EQ(set, TEventActions{});
}

}  // namespace
}  // namespace ostravix

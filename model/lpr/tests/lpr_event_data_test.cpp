/*
 * Tests TLPREventData's wire codec: a sample event must serialize to a block of named fields in a
 * fixed order and read back equal. In that block the enumerations travel as integer ordinals and
 * the event actions as a nested block of their own. Deserialize resets every field to its default
 * before reading, so absent or mistyped values stay default. Only the low byte of an ordinal is
 * used, and bytes that are not a block fail and leave a default event.
 */
#include "model/lpr/lpr_event_data.h"

#include <gtest/gtest.h>

#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Fills the fields with values, so that the equality check after a round trip covers each field
// read and written.
TLPREventData SampleEvent() {
  TLPREventData e;
  e.Name = "Blocked plate";
  e.Description = "Plates of the blocked list";
  e.LPRConfigurations.Strings = {"Gate 1", "Gate 2"};
  e.LPRLists.Strings = {"Blocked"};
  e.EventLogic = lelTriggerWhenNotFound;
  e.DoNotTriggerRepeatedPlates = true;
  e.DoNotTriggerRepeatedPlatesSeconds = 30;
  e.TriggerOverSpeed = true;
  e.TriggerOverSpeedValue = 80;
  e.PlateExpirationLogic = exlTriggerOnlyExpiredPlates;
  e.MinimumReliability = ccMedium;
  e.MiddlewareTriggerOnlyIfFound = true;
  e.Schedule = {4, 5, 6};
  e.EventActions.Actions = {1, 0, 0, 0, 0};
  e.EventActions.Receivers = {"Operators", "ana"};
  return e;
}

TEST(LPREventDataTest, WritesOrdinalsAndTheActionsOwnCodecInOrder) {
  const TLPREventData e = SampleEvent();
  // The expected block shows the ordinals: lelTriggerWhenNotFound goes out as 1,
  // exlTriggerOnlyExpiredPlates as 2 and ccMedium as 2. The action receivers are split into a
  // user-groups string and a users string inside the nested block.
  EXPECT_EQ(e.Serialize(), WireBlock()
                               .String("Name", e.Name)
                               .String("Description", e.Description)
                               .Bytes("LPRConfigurations", e.LPRConfigurations.Serialize())
                               .Bytes("LPRLists", e.LPRLists.Serialize())
                               .Integer("EventLogic", 1)
                               .Boolean("DoNotTriggerRepeatedPlates", true)
                               .Integer("DoNotTriggerRepeatedPlatesSeconds", 30)
                               .Boolean("TriggerOverSpeed", true)
                               .Integer("TriggerOverSpeedValue", 80)
                               .Integer("PlateExpirationLogic", 2)
                               .Integer("MinimumReliability", 2)
                               .Boolean("MiddlewareTriggerOnlyIfFound", true)
                               .Bytes("Schedule", e.Schedule)
                               .Bytes("EventActions", WireBlock()
                                                          .Bytes("Actions", e.EventActions.Actions)
                                                          .String("ReceiversUserGroups", "Operators")
                                                          .String("ReceiversUsers", "ana")
                                                          .Build())
                               .Build());
  // Reading the same bytes into a default event must give back every field, which also checks that
  // Deserialize reads each name the Serialize call wrote.
  TLPREventData read;
  EXPECT_TRUE(read.Deserialize(e.Serialize()));
  EXPECT_EQ(read, e);
}

// Starts from the full sample, so any field that kept its old value instead of its default would
// break the equality.
TEST(LPREventDataTest, AbsentOrMistypedValuesKeepTheirDefaults) {
  TLPREventData read = SampleEvent();
  // The call still returns true. MinimumReliability arrives as a string and
  // DoNotTriggerRepeatedPlates as an integer, so both are skipped, and neither value is taken from
  // the sample.
  EXPECT_TRUE(read.Deserialize(WireBlock()
                                   .String("Name", "n")
                                   .String("MinimumReliability", "ccHigh")  // value names are not read
                                   .Integer("DoNotTriggerRepeatedPlates", 1)
                                   .Build()));
  TLPREventData expected;
  expected.Name = "n";
  EXPECT_EQ(read, expected);
  // These two integers default to 1, not zero, which the equality with a default-built event alone
  // would not show.
  EXPECT_EQ(read.TriggerOverSpeedValue, 1);
  EXPECT_EQ(read.DoNotTriggerRepeatedPlatesSeconds, 1);
}

TEST(LPREventDataTest, OrdinalsKeepTheirLowByte) {
  TLPREventData read;
  // 0x103 keeps its low byte 3, which reads as ccHigh; 0x100 keeps 0, which reads as
  // lelTriggerWhenFound.
  EXPECT_TRUE(read.Deserialize(WireBlock().Integer("MinimumReliability", 0x103).Integer("EventLogic", 0x100).Build()));
  EXPECT_EQ(read.MinimumReliability, ccHigh);
  EXPECT_EQ(read.EventLogic, lelTriggerWhenFound);
}

TEST(LPREventDataTest, BytesThatAreNoBlockFailWithTheDefaults) {
  TLPREventData read = SampleEvent();
  // The bytes begin like the compressed payloads tested elsewhere but hold no block: the call
  // returns false, and the sample's values are already gone.
  EXPECT_FALSE(read.Deserialize(TBytes{0x78, 0x9C, 1}));
  EXPECT_EQ(read, TLPREventData{});
}

}  // namespace
}  // namespace ostravix

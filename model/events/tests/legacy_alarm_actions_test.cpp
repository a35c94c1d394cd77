/*
 * Tests the conversion of the old alarm-action text, packed key:value items that can also arrive
 * compressed as base64, into a TEventActions set. kOldText and SampleSet give one full text with
 * the set it must become. OneBlock builds texts holding a single action block, and Converted reads
 * such a text, expecting success. The tests pin down which blocks count as active, the keys each
 * action kind takes, and how output and preset lists are found by "REG<i>" keys under a "CO"
 * count. They also cover the parameter budget those counted entries draw on and the errors that
 * leave the set reset.
 */
#include "model/events/legacy_alarm_actions.h"

#include <gtest/gtest.h>

#include "core/base/compression.h"
#include "core/base/date_text.h"
#include "core/serialization/param_budget.h"
#include "model/events/tests/action_blocks.h"

namespace ostravix {
namespace {

// Play a sound (Alarm03.wav, play time "x" left at 5, Monday "a", Sunday "b"), two outputs
// (a camera's, whose "NO"/"TP" do not count, and an I/O device's of type -2), an e-mail block
// whose "AT" is "01", and the receivers.
constexpr const char* kOldText =
    "41-SM:4-AT:15-DID:35-DDR:x15-AG:4-SG:a4-dm:b93-SA:4-AT:181-DSA:4-CO:238-REG0:8-CAM:cam16-NO:dev4-TP:57-ID:"
    "out127-REG1:6-NO:io15-TP:-25-ID:o210-EM:5-AT:0121-AR:7-UGR:ops7-USR:joe";

// One output as the converter writes it: DeviceName, DeviceType as an Integer, and Output.
TBytes OutputRecord(const char* name, int32_t type, const char* output) {
  return WireBlock().String("DeviceName", name).Integer("DeviceType", type).String("Output", output).Build();
}

TBytes PresetRecord(const char* camera, int32_t preset) {
  return WireBlock().String("Camera", camera).Integer("Preset", preset).Build();
}

// Only two actions come out of kOldText: its e-mail block is dropped because its "AT" is "01". The
// outputs action gets the default week schedule.
TBytes SampleSet() {
  const TBytes sound =
      WireBlock().String("Filename", "Alarm03.wav").Integer("RepeatType", 0).Integer("PlayTime", 5).Build();
  const TBytes outputs =
      WireBlock().Bytes("Outputs", ItemList({OutputRecord("cam1", 0, "out1"), OutputRecord("io1", -2, "o2")})).Build();
  return WireBlock()
      .Bytes("Actions", ItemList({ActionItemBlock("PLAY_SOUND", sound, WeekScheduleBlock("a", "", "", "", "", "", "b")),
                                  ActionItemBlock("ACTIVATE_OUTPUT", outputs, WeekScheduleBlock())}))
      .String("ReceiversUserGroups", "ops")
      .String("ReceiversUsers", "joe")
      .Build();
}

// A text of one action block holding the given items.
String OneBlock(const char* key, std::vector<String> items) { return Pack({key + (":" + Pack(std::move(items)))}); }

// Reads the plain text (decompress false), expects true, and returns the set even when the read
// failed.
TEventActions Converted(const String& text) {
  TEventActions set;
  EXPECT_TRUE(set.Deserialize(text, false));
  return set;
}

TEST(LegacyAlarmActionsTest, ConvertsTheActiveBlocksInOrderWithTheirSchedulesAndReceivers) {
  EXPECT_EQ(Converted(kOldText).Serialize(), SampleSet());

  TEventActions compressed;
  // The same text compressed to base64 and read with decompress true must give the identical set.
  EXPECT_TRUE(compressed.Deserialize(CompressTextToBase64(kOldText), true));
  EXPECT_EQ(compressed.Serialize(), SampleSet());
}

TEST(LegacyAlarmActionsTest, OnlyAnATOfExactlyOneActivatesABlock) {
  const struct {
    const char* at;
    size_t actions;
  } cases[] = {{"AT:1", 1}, {"AT:01", 0}, {"AT:true", 0}, {"AT:1 ", 0}, {"NOAT:1", 0}, {"at:1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(ActionItems(Converted(OneBlock("ME", {c.at, "DME:hello"})).Actions).size(), c.actions);
  }
}

TEST(LegacyAlarmActionsTest, PlaySoundNamesTheFileWithAtLeastTwoDigits) {
  const struct {
    std::vector<String> items;
    const char* filename;
    int32_t playTime;
  } cases[] = {
      {{"AT:1"}, "Alarm01.wav", 5},
      {{"AT:1", "DID:12", "DDR:30"}, "Alarm12.wav", 30},
      {{"AT:1", "DID:123"}, "Alarm123.wav", 5},
      {{"AT:1", "DID:x", "DDR:1 "}, "Alarm01.wav", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    const auto actions = ActionItems(Converted(OneBlock("SM", c.items)).Actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].ActionType, "PLAY_SOUND");
    EXPECT_EQ(actions[0].ActionData,
              WireBlock()
                  .String("Filename", c.filename)
                  .Integer("RepeatType", 0)
                  .Integer("PlayTime", c.playTime)
                  .Build());
  }
}

TEST(LegacyAlarmActionsTest, FirstOfTwoEmailBlocksWins) {
  // Only the first "EM" block is considered. When it is inactive, the active second block is not
  // used in its place.
  const String inactiveFirst = Pack({"EM:" + Pack({"AT:0", "DGR:first"}), "EM:" + Pack({"AT:1", "DGR:second"})});
  EXPECT_TRUE(ActionItems(Converted(inactiveFirst).Actions).empty());

  const String bothActive = Pack({"EM:" + Pack({"AT:1", "DGR:first"}), "EM:" + Pack({"AT:1", "DGR:second"})});
  const auto actions = ActionItems(Converted(bothActive).Actions);
  ASSERT_EQ(actions.size(), 1u);
  // With both blocks active, one action comes out, carrying the first block's group.
  EXPECT_EQ(ParseBlock(actions[0].ActionData).ReadStringParam("EmailGroup"), "first");
}

TEST(LegacyAlarmActionsTest, EachKindTakesItsKeys) {
  TEventActionSendEmailData email;
  email.EmailGroup = "ops";
  email.MessageText = "msg";
  email.AttachCameraImage.AttachCameraImage = true;
  email.AttachCameraImage.Cameras = "cam1";
  email.SMSType = smPersonalized;
  TEventActionRequestAcknowledgeData ack;
  ack.Mandatory = true;
  TEventActionHTTPRequestData http{rqHTTPPost, "http://h/x", "u", "p", "d"};

  const struct {
    String text;
    const char* keyword;
    TBytes data;
  } cases[] = {
      {OneBlock("EM", {"AT:1", "DGR:ops", "DME:msg", "ACIA:1", "ACIC:cam1", "SMS:257"}), "SEND_EMAIL",
       email.Serialize()},
      {OneBlock("EM", {"AT:1", "ACIA:true", "SMS:x"}), "SEND_EMAIL", TEventActionSendEmailData{}.Serialize()},
      {OneBlock("IM", {"AT:1", "DCA:cam1,cam2"}), "SHOW_OBJECTS", TEventActionShowObjectsData{"cam1,cam2"}.Serialize()},
      {OneBlock("ME", {"AT:1", "DME:hello"}), "SEND_MESSAGE", TEventActionSendMessageData{"hello"}.Serialize()},
      {OneBlock("SC", {"AT:1", "DSO:1"}), "REQUEST_ACK", ack.Serialize()},
      {OneBlock("SC", {"AT:1", "DSO:01"}), "REQUEST_ACK", TEventActionRequestAcknowledgeData{}.Serialize()},
      {OneBlock("HR", {"AT:1", "DMT:1", "DUR:http://h/x", "DUS:u", "DPW:p", "DDT:d"}), "HTTP_REQUEST",
       http.Serialize()},
      {OneBlock("TI", {"AT:1", "DTI:t1"}), "CREATE_TIMER", TEventActionCreateTimerData{"t1"}.Serialize()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto actions = ActionItems(Converted(c.text).Actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].ActionType, c.keyword);
    EXPECT_EQ(actions[0].ActionData, c.data);
    // None of these blocks carries schedule keys, so each action gets the default week schedule.
    EXPECT_EQ(actions[0].Schedule, WeekScheduleBlock());
  }
}

// Wraps the given "DSA" items in an active "SA" block and returns the nested "Outputs" bytes, or
// empty bytes when no action came out.
TBytes ConvertedOutputs(const std::vector<String>& dsa) {
  const auto actions = ActionItems(Converted(OneBlock("SA", {"AT:1", "DSA:" + Pack(dsa)})).Actions);
  EXPECT_EQ(actions.size(), 1u);
  return actions.empty() ? TBytes{} : ParseBlock(actions[0].ActionData).ReadBytesParam("Outputs");
}

TEST(LegacyAlarmActionsTest, OutputsTakeTheCameraOrTheDeviceAndTheLowByteOfItsType) {
  const struct {
    std::vector<String> entry;
    TBytes record;
  } cases[] = {
      {{"CAM:cam1"}, OutputRecord("cam1", 0, "")},
      {{"CAM:cam1", "NO:io", "TP:x", "ID:o"}, OutputRecord("cam1", 0, "o")},
      {{"NO:io", "TP:300", "ID:o"}, OutputRecord("io", 44, "o")},
      {{"NO:io", "TP:200", "ID:o"}, OutputRecord("io", -56, "o")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Pack(c.entry));
    EXPECT_EQ(ConvertedOutputs({"CO:1", "REG0:" + Pack(c.entry)}), ItemList({c.record}));
  }
}

TEST(LegacyAlarmActionsTest, OutputsStopParsingAfterTheFirstIncompleteEntry) {
  // The count asks for three records. "REG0" lacks "ID" and is still kept as ("io", 1, "").
  // Parsing stops there, so the complete "REG1" comes out as a blank record, as does the third
  // counted entry.
  const TBytes outputs =
      ConvertedOutputs({"CO:3", "REG0:" + Pack({"NO:io", "TP:1"}), "REG1:" + Pack({"CAM:c", "ID:o"})});
  EXPECT_EQ(outputs, ItemList({OutputRecord("io", 1, ""), OutputRecord("", 0, ""), OutputRecord("", 0, "")}));
}

TEST(LegacyAlarmActionsTest, PresetsKeepEveryCountedEntryParsedOrNot) {
  const auto convert = [](const std::vector<String>& dpr) {
    const auto actions = ActionItems(Converted(OneBlock("PR", {"AT:1", "DPR:" + Pack(dpr)})).Actions);
    EXPECT_EQ(actions.size(), 1u);
    return actions.empty() ? TBytes{} : ParseBlock(actions[0].ActionData).ReadBytesParam("Presets");
  };
  // A count of 2 with one entry yields a blank second record. "ID:x" gives preset 0 and stops
  // parsing, so "REG1" is never read. A count that is not a number gives an empty list.
  EXPECT_EQ(convert({"CO:2", "REG0:" + Pack({"CAM:cam1", "ID:4"})}),
            ItemList({PresetRecord("cam1", 4), PresetRecord("", 0)}));
  EXPECT_EQ(convert({"CO:2", "REG0:" + Pack({"CAM:cam1", "ID:x"}), "REG1:" + Pack({"CAM:cam2", "ID:5"})}),
            ItemList({PresetRecord("cam1", 0), PresetRecord("", 0)}));
  EXPECT_EQ(convert({"CO:x", "REG0:" + Pack({"CAM:cam1", "ID:4"})}), ItemList({}));
}

TEST(LegacyAlarmActionsTest, ListEntriesAreFoundByTheKeysTheCountNames) {
  // "REG<i>" in any case, the first item of a key; keys not written as an entry's key (a
  // leading zero, a sign) and entries past the count are nobody's.
  const TListaAcaoAlarmePosicionarPTZReg presets = ReadLegacyPresetList(Pack({
      "REG1:" + Pack({"CAM:b", "ID:2"}),
      "REG3:" + Pack({"CAM:past", "ID:9"}),
      "CO:3",
      "reg0:" + Pack({"CAM:a", "ID:1"}),
      "REG0:" + Pack({"CAM:second", "ID:5"}),
      "REG02:" + Pack({"CAM:zero", "ID:7"}),
      "REG+2:" + Pack({"CAM:sign", "ID:7"}),
      "CO:4",
  }));
  // The first "CO:3" sets the count and the later "CO:4" is ignored. "reg0" wins over the later
  // "REG0". "REG3" lies past the count.
  ASSERT_EQ(presets.Presets.size(), 3u);
  EXPECT_EQ(presets.Presets[0].Camera, "a");
  EXPECT_EQ(presets.Presets[1].Camera, "b");
  EXPECT_EQ(presets.Presets[1].Preset, 2);
  EXPECT_EQ(presets.Presets[2].Camera, "");  // missing: parsing stops there
}

// Errors leave the set as the reset left it.
void ExpectConversionError(const String& text) {
  SCOPED_TRACE(text);
  TEventActions set;
  // The set is filled with receivers before the read, so the final equality proves that the
  // failing read reset it rather than leaving it untouched.
  set.Receivers = {"g", "u"};
  set.SetActions({});
  EXPECT_THROW(set.Deserialize(text, false), EConvertError);
  EXPECT_EQ(set, TEventActions{});
}

// Every counted entry becomes a record, found or not: what the records hold is drawn from
// the parameter budget open on the thread before anything is sized.
TEST(LegacyAlarmActionsTest, CountedEntriesDrawTheirRecordsFromTheOpenParameterBudget) {
  const String presets = Pack({"CO:100"});
  const String outputs = Pack({"CO:100", "REG0:" + Pack({"CAM:c", "ID:o"})});
  {
    TParamBudget budget(300, 300);
    EXPECT_EQ(ReadLegacyPresetList(presets).Presets.size(), 100u);
    // Each of the 100 preset records draws 3 units, filling the 300 budget exactly. One more
    // record then overflows it, which raises EConvertError and marks the budget exceeded.
    EXPECT_EQ(budget.Used(), 300);
    EXPECT_THROW(ReadLegacyPresetList(Pack({"CO:1"})), EConvertError);
    EXPECT_TRUE(budget.Exceeded());
  }
  {
    TParamBudget budget(399, 399);
    // 100 output records need more than 399 units, so the same overflow happens here.
    EXPECT_THROW(ReadLegacyOutputList(outputs), EConvertError);
    EXPECT_TRUE(budget.Exceeded());
  }
  // A budget stands for received input only.
  EXPECT_EQ(ReadLegacyPresetList(Pack({"CO:4096"})).Presets.size(), 4096u);
  // The whole text fails to convert, as for a count out of range.
  TParamBudget budget(1000, 1000);
  // 334 presets at 3 units each need 1002, more than 1000. The overflow surfaces as a failure of
  // the whole text's conversion.
  ExpectConversionError(OneBlock("PR", {"AT:1", "DPR:" + Pack({"CO:334"})}));
}

TEST(LegacyAlarmActionsTest, OutputTypeThatIsNotANumberFailsTheConversion) {
  const String receivers = "AR:" + Pack({"UGR:g"});
  // Without "CAM" the type is read as a number, so "x", an empty value and a trailing space each
  // fail the whole conversion.
  for (const char* entry : {"TP:x", "TP:", "TP:1 "}) {
    ExpectConversionError(
        Pack({"SA:" + Pack({"AT:1", "DSA:" + Pack({"CO:1", "REG0:" + Pack({"NO:io", entry, "ID:o"})})}), receivers}));
  }
  // A counted entry that is missing has no camera and no type either.
  ExpectConversionError(OneBlock("SA", {"AT:1", "DSA:" + Pack({"CO:2", "REG0:" + Pack({"CAM:c", "ID:o"})})}));
}

TEST(LegacyAlarmActionsTest, ListCountsBelowZeroOrAboveTheCeilingFailTheConversion) {
  // Counts run from 0 to 4096 (4096 passed above). −1, 4097 and a huge count fail for both presets
  // and outputs.
  for (const char* count : {"CO:-1", "CO:4097", "CO:2000000000"}) {
    ExpectConversionError(OneBlock("PR", {"AT:1", "DPR:" + Pack({count})}));
    ExpectConversionError(OneBlock("SA", {"AT:1", "DSA:" + Pack({count})}));
  }
  // An inactive block is never read.
  EXPECT_TRUE(ActionItems(Converted(OneBlock("SA", {"AT:0", "DSA:" + Pack({"CO:-1"})})).Actions).empty());
}

TEST(LegacyAlarmActionsTest, EmptyOrUndecompressableTextGivesAnEmptyListAndTrue) {
  const TBytes empty = WireBlock()
                           .Bytes("Actions", ItemList({}))
                           .String("ReceiversUserGroups", "")
                           .String("ReceiversUsers", "")
                           .Build();
  // Both flag values are tried on the empty text. Plain text read with decompress true and "!!!"
  // cannot be inflated. Every case answers true with an empty set, and the user set beforehand is
  // cleared by the reset.
  const std::pair<String, bool> cases[] = {{"", false}, {"", true}, {kOldText, true}, {"!!!", true}};
  for (const auto& [text, decompress] : cases) {
    SCOPED_TRACE(text);
    TEventActions set;
    set.Receivers.Users = "someone";
    EXPECT_TRUE(set.Deserialize(text, decompress));
    EXPECT_EQ(set.Serialize(), empty);
  }
}

}  // namespace
}  // namespace ostravix

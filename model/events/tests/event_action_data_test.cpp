/*
 * Checks the bytes each event-action data kind writes by comparing Serialize() with blocks built
 * key by key through WireBlock, so both the key names and their order are pinned. The e-mail data
 * is checked at its defaults, after changes and after SetDefaults. A table covers the defaults of
 * the other kinds. The preset and output lists are checked as "Count"/"Item1"... blocks, and the
 * action-type enum is checked against its keyword table, including a value past its end.
 */
#include "model/events/event_action_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The custom-server block as the e-mail defaults write it, nested inside "Playback"; the port 8600
// here is also the value SetDefaults is expected to restore further down.
TBytes DefaultCustomServer() {
  return WireBlock()
      .Boolean("UseCustomServer", false)
      .String("Address", "")
      .Integer("Port", 8600)
      .Boolean("AutoLogin", false)
      .String("Username", "")
      .String("Password", "")
      .Build();
}

// The image-attachment fields sit flat at the top level under their own keys, while the playback
// link and its server nest two blocks deep, so a change to either layout shows up here as a byte
// mismatch.
TEST(EventActionDataTest, SendEmailWritesItsKeysWithTheAttachmentFlatAndThePlaybackNested) {
  TEventActionSendEmailData email;
  EXPECT_EQ(email.Serialize(), WireBlock()
                                   .String("EmailGroup", "")
                                   .String("MessageText", "")
                                   .Boolean("AttachCameraImage", false)
                                   .Integer("AttachCameraImageQuantity", 1)
                                   .String("AttachCameraImageCameras", "")
                                   .Bytes("Playback", WireBlock()
                                                          .Boolean("AddPlaybackLink", true)
                                                          .Bytes("CustomServer", DefaultCustomServer())
                                                          .Build())
                                   .Integer("SMSType", 0)
                                   .Build());

  email.EmailGroup = "ops";
  // The brace order follows the wire order checked below: the flag, then the quantity (3, written
  // as "AttachCameraImageQuantity"), then the cameras.
  email.AttachCameraImage = {true, 3, "cam1"};
  email.Playback.AddPlaybackLink = false;
  // The six values land in wire order: UseCustomServer, Address, Port, AutoLogin, Username,
  // Password.
  email.Playback.CustomServer = {true, "srv", 8601, true, "u", "p"};
  // smPersonalized is expected on the wire as the integer 1.
  email.SMSType = smPersonalized;
  EXPECT_EQ(email.Serialize(), WireBlock()
                                   .String("EmailGroup", "ops")
                                   .String("MessageText", "")
                                   .Boolean("AttachCameraImage", true)
                                   .Integer("AttachCameraImageQuantity", 3)
                                   .String("AttachCameraImageCameras", "cam1")
                                   .Bytes("Playback", WireBlock()
                                                          .Boolean("AddPlaybackLink", false)
                                                          .Bytes("CustomServer", WireBlock()
                                                                                     .Boolean("UseCustomServer", true)
                                                                                     .String("Address", "srv")
                                                                                     .Integer("Port", 8601)
                                                                                     .Boolean("AutoLogin", true)
                                                                                     .String("Username", "u")
                                                                                     .String("Password", "p")
                                                                                     .Build())
                                                          .Build())
                                   .Integer("SMSType", 1)
                                   .Build());

  // SetDefaults must undo the changes at every level; the checks sample one value from the
  // attachment, one from the playback block and one from the nested server.
  email.SetDefaults();
  EXPECT_EQ(email.Playback.CustomServer.Port, 8600);
  EXPECT_TRUE(email.Playback.AddPlaybackLink);
  EXPECT_EQ(email.AttachCameraImage.NumberOfImages, 1);
}

// Each lambda serializes a freshly default-constructed value, and the kind label is streamed into
// the failure message. Call preset and activate output write an empty byte value by default, not a
// block with "Count" 0; contrast with SetOutputs({}) below.
TEST(EventActionDataTest, EachKindWritesItsDefaultsUnderItsKeys) {
  const struct {
    const char* kind;
    std::function<TBytes()> serialize;
    TBytes wire;
  } cases[] = {
      {"show objects", [] { return TEventActionShowObjectsData{}.Serialize(); },
       WireBlock().String("Objects", "").Build()},
      {"play sound", [] { return TEventActionPlaySoundData{}.Serialize(); },
       WireBlock().String("Filename", "Alarm01.wav").Integer("RepeatType", 0).Integer("PlayTime", 5).Build()},
      {"send message", [] { return TEventActionSendMessageData{}.Serialize(); },
       WireBlock().String("MessageText", "").Build()},
      {"request ack", [] { return TEventActionRequestAcknowledgeData{}.Serialize(); },
       WireBlock().Boolean("Mandatory", false).Build()},
      {"call preset", [] { return TEventActionCallPresetData{}.Serialize(); },
       WireBlock().Bytes("Presets", {}).Build()},
      {"activate output", [] { return TEventActionActivateOutputData{}.Serialize(); },
       WireBlock().Bytes("Outputs", {}).Build()},
      {"HTTP request", [] { return TEventActionHTTPRequestData{}.Serialize(); },
       WireBlock()
           .Integer("HTTPMethod", 0)
           .String("URL", "")
           .String("Username", "")
           .String("Password", "")
           .String("Data", "")
           .Build()},
      {"create timer", [] { return TEventActionCreateTimerData{}.Serialize(); },
       WireBlock().String("Timers", "").Build()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.serialize(), c.wire) << c.kind;
}

// Lists number their items from 1 ("Item1", "Item2"). The preset -1 and the device type -2 come
// out as negative integers, so a negative device type keeps its sign on the wire.
TEST(EventActionDataTest, PresetAndOutputListsCountFromOneAndSignExtendTheDeviceType) {
  TEventActionCallPresetData presets;
  presets.SetPresets(TEventActionCallPresetRecordArray{{"cam1", 3}, {"cam2", -1}});
  EXPECT_EQ(presets.Presets, WireBlock()
                                 .Integer("Count", 2)
                                 .Bytes("Item1", WireBlock().String("Camera", "cam1").Integer("Preset", 3).Build())
                                 .Bytes("Item2", WireBlock().String("Camera", "cam2").Integer("Preset", -1).Build())
                                 .Build());

  TEventActionActivateOutputData outputs;
  outputs.SetOutputs(TEventActionActivateOutputRecordArray{{"io1", -2, "o2"}});
  EXPECT_EQ(outputs.Outputs,
            WireBlock()
                .Integer("Count", 1)
                .Bytes("Item1",
                       WireBlock().String("DeviceName", "io1").Integer("DeviceType", -2).String("Output", "o2").Build())
                .Build());
  // Serialize puts the list bytes already built by SetOutputs under "Outputs" as they are.
  EXPECT_EQ(outputs.Serialize(), WireBlock().Bytes("Outputs", outputs.Outputs).Build());

  // Clearing gives a block holding "Count" 0 rather than empty bytes, so an emptied list does not
  // equal a default-constructed one.
  outputs.SetOutputs({});
  EXPECT_EQ(outputs.Outputs, WireBlock().Integer("Count", 0).Build());
}

TEST(EventActionDataTest, KindsTravelUnderTheirKeywords) {
  // Index i of this table is the enum value i; the empty first entry is the keyword expected for
  // value 0.
  const char* keywords[] = {"",
                            "SEND_EMAIL",
                            "SHOW_OBJECTS",
                            "SHOW_SNAPSHOTS",
                            "PLAY_SOUND",
                            "SEND_MESSAGE",
                            "REQUEST_ACK",
                            "SEND_AUDIO_CLIP",
                            "CALL_PRESET",
                            "ACTIVATE_OUTPUT",
                            "OBJECT_ACTIVATION",
                            "HTTP_REQUEST",
                            "CREATE_BOOKMARK",
                            "DOWNLOAD_MEDIA",
                            "CREATE_TIMER"};
  // Ties the table length to the enum's member count, so adding an enum member without adding its
  // keyword here fails to compile.
  static_assert(std::size(keywords) == EnumCount<TEventActionType>());
  for (size_t i = 0; i < std::size(keywords); ++i) {
    EXPECT_EQ(EventActionTypeToKeyword(static_cast<TEventActionType>(i)), keywords[i]);
  }
  // The table has 15 entries (values 0 to 14), so 15 is one past the last; an out-of-range value
  // gives the empty keyword.
  EXPECT_EQ(EventActionTypeToKeyword(static_cast<TEventActionType>(15)), "");

  // The record's fields are type, data and schedule, in that order; the type is written as its
  // keyword, not as a number.
  const TEventActionRecord record{eaCallPreset, {1, 2}, {3}};
  EXPECT_EQ(record.Serialize(),
            WireBlock().String("ActionType", "CALL_PRESET").Bytes("ActionData", {1, 2}).Bytes("Schedule", {3}).Build());
}

}  // namespace
}  // namespace ostravix

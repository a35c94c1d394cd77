/*
 * Checks the full camera record against the camera key table. Each serialization mode writes its
 * own rows of the table in order, every key reads into and writes back from its own field, and an
 * empty block gives each row's default. Mistyped or out-of-range values read as the cases set out.
 * CameraLanguageTest saves and restores the localization state for tests whose defaults are
 * localized texts. Further tests cover manual events, which travel stored in full mode and rebuilt
 * in view mode, and the camera list: its count and full-mode items, sorting by name, and stopping
 * at the first item that fails.
 */
#include "model/cameras/camera_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/i18n/translation_data.h"
#include "core/tests/localization_state.h"
#include "model/cameras/camera_bookmark_texts.h"
#include "model/cameras/tests/camera_blocks.h"
#include "model/server/default_profile_names.h"
#include "model/server/media_profiles.h"
#include "model/tests/sequential_quid.h"
#include "model/tests/wire_block.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

TEST(CameraDataTest, EachModeWritesItsRowsOfTheKeyTableInOrder) {
  const TCameraData camera;
  struct Case {
    TCameraDataSerializationMode mode;
    char letter;
    size_t count;
  };
  // Full mode writes 209 keys, view mode 79 and filters mode 16. The filters rows are exactly the
  // Image rows of full mode.
  for (const Case& c : {Case{cdsFull, 'F', 209}, Case{cdsView, 'V', 79}, Case{cdsFilters, 'X', 16}}) {
    SCOPED_TRACE(c.letter);
    const KeyList written = KeysOf(camera.Serialize(c.mode));
    EXPECT_EQ(written, TableKeys(c.letter));
    EXPECT_EQ(written.size(), c.count);
  }
  EXPECT_EQ(TableKeys('X'), TableKeys('F', "Image"));
}

TEST(CameraDataTest, ViewModeSendsTheTransportButNoCredentialsRecordingOrRights) {
  TCameraData camera;
  camera.General.Connection.Password = "secret";
  // The password is set so that its absence from the view block is a real check.
  const KeyList written = KeysOf(camera.Serialize(cdsView));
  std::vector<std::string> connection;
  for (const auto& [name, type] : written) {
    EXPECT_FALSE(name.starts_with("Recording")) << name;
    EXPECT_FALSE(name.starts_with("Rights")) << name;
    if (name.starts_with("GeneralConnection")) connection.push_back(name);
  }
  // In view mode the transport is the only connection key written.
  EXPECT_EQ(connection, std::vector<std::string>{"GeneralConnectionTransport"});
}

TEST(CameraDataTest, UnknownModeWritesNothing) {
  // The value 3 is none of the three modes and gives a block with no keys.
  EXPECT_TRUE(KeysOf(TCameraData().Serialize(static_cast<TCameraDataSerializationMode>(3))).empty());
}

// A block holding every key with a value of its own, written byte by byte: values that are
// distinct per key show a key read into or written from the wrong field.
TBytes EveryKeyBlock() {
  WireBlock block;
  for (size_t i = 0; i < std::size(kCameraKeys); ++i) {
    const CameraKeyRow& row = kCameraKeys[i];
    const int n = static_cast<int>(i);
    switch (row.type) {
      case ptInteger:
        // The port state is a signed byte; every other value fits an enumeration's byte.
        block.Integer(row.key, std::string_view(row.key) == "IOVPortsDigitalPortState" ? -5 : n + 3);
        break;
      case ptBoolean: block.Boolean(row.key, n % 2 == 1); break;
      case ptString: block.String(row.key, "v" + std::to_string(n) + "ção"); break;
      case ptBytes:
        // Rows whose default is "@empty-id" are identifiers and need 16 bytes, which
        // SequentialQUID supplies. Other byte rows get two bytes, starting with the row index.
        if (std::string_view(row.missing) == "@empty-id") {
          block.Bytes(row.key, SequentialQUID(static_cast<uint8_t>(n)).ToBytes());
        } else {
          block.Bytes(row.key, {static_cast<uint8_t>(n), 0xA5});
        }
        break;
      case ptSingle: block.Single(row.key, static_cast<float>(n) + 0.5f); break;
      case ptDouble: block.Double(row.key, n + 0.25); break;
      default: ADD_FAILURE() << row.key; break;
    }
  }
  return block.Build();
}

TEST(CameraDataTest, EveryKeyReadsIntoItsFieldAndIsWrittenBackUnchanged) {
  const TBytes wire = EveryKeyBlock();
  TCameraData camera;
  ASSERT_TRUE(camera.Deserialize(wire));
  // Reading the block and writing it back in full mode must reproduce it byte for byte, which
  // proves that key order, types and values all survive.
  EXPECT_EQ(camera.Serialize(cdsFull), wire);

  // Worked values: the QUID is row 0, LensData is row 50, and the iris scale rows 142 and 143 are
  // written as n + 3, giving 145 and 146.
  EXPECT_EQ(camera.General.QUID, SequentialQUID(0));
  EXPECT_EQ(camera.Lens.LensData, (TBytes{50, 0xA5}));
  EXPECT_EQ(camera.PTZ.Joystick.IrisScale, (TScale{145, 146}));
  EXPECT_EQ(camera.IO.VPorts.DigitalPortState, -5);
  EXPECT_EQ(camera.Events.Communication.Restored.EventActions.Receivers.Users, "v162ção");

  TCameraData again;
  ASSERT_TRUE(again.Deserialize(camera.Serialize(cdsFull)));
  EXPECT_EQ(again, camera);
}

class CameraLanguageTest : public testing::Test {
protected:
  // Leaves the texts as the process had them: subscribed, and loaded only when a language
  // was active.
  void TearDown() override {
    UnsubscribeCameraBookmarkTexts();
    SetActiveLanguageIndex(activeBefore_);
    SubscribeCameraBookmarkTexts();
  }

  // The active language index is captured when the fixture is built, before the test changes the
  // language.
  int activeBefore_ = GetActiveLanguageIndex();
  TempRegistry registry_;
  ScopedLocalizationState state_;
};

// Maps a row's default marker to the expected text. An empty identifier gives 32 zeros, the
// profile markers give the default profile names, and "@IDS_" markers give the localized text for
// the name after the @. Any other marker is expected literally.
std::string ExpectedDefault(const CameraKeyRow& row) {
  const std::string_view missing = row.missing;
  if (missing == "@empty-id") return std::string(32, '0');
  if (missing == "@recording-profile") return DefaultRecordingProfileName();
  if (missing == "@live-view-profile") return DefaultVisualizationProfileName();
  if (missing == "@profile-list") return GetDefaultMediaProfilesText();
  if (missing.starts_with("@IDS_")) return GetLocalizedText(missing.substr(1));
  return std::string(missing);
}

TEST_F(CameraLanguageTest, EmptyBlockReadsEveryDefaultOfTheKeyTable) {
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);  // without the library: the built-in language
  ASSERT_EQ(DefaultRecordingProfileName(), "Gravação");
  ASSERT_EQ(DefaultVisualizationProfileName(), "Visualização");

  TCameraData camera;
  camera.PTZ.Joystick.PanScale = {-1, 1};
  camera.PTZ.Joystick.TiltScale = {-2, 2};
  camera.PTZ.Joystick.ZoomScale = {-3, 3};
  camera.PTZ.Joystick.FocusScale = {-4, 4};
  camera.PTZ.Joystick.IrisScale = {-5, 5};
  const TCameraDataPTZJoystickAdjust joystickBefore = camera.PTZ.Joystick;
  // The block is captured before the read so that rows marked "@previous" can expect their earlier
  // value. The distinct joystick scales show that an empty read keeps them.
  TCommParams before = ParseCameraBlock(camera.Serialize(cdsFull));

  ASSERT_TRUE(camera.Deserialize({}));
  TCommParams after = ParseCameraBlock(camera.Serialize(cdsFull));
  for (const CameraKeyRow& row : kCameraKeys) {
    const std::string expected =
        std::string_view(row.missing) == "@previous" ? ValueText(before, row.key) : ExpectedDefault(row);
    EXPECT_EQ(ValueText(after, row.key), expected) << row.key;
  }
  EXPECT_EQ(camera.PTZ.Joystick.PanScale, joystickBefore.PanScale);
  EXPECT_EQ(camera.PTZ.Joystick.IrisScale, joystickBefore.IrisScale);
  EXPECT_EQ(camera.Recording.Edge.Bookmark.Description, "Gravação de borda");
  EXPECT_EQ(camera.Streaming.Recording.ProfileChange.Bookmark.Description, "Troca de perfil de gravação");
  EXPECT_EQ(camera.Streaming.Visualization.MobileMediaProfile, "Visualização");
}

// Bookmark defaults come from the subscribed texts. With no language active, subscribing fills
// nothing and empty reads give empty descriptions. Loading a language sends the notification, and
// later reads pick up the localized texts.
TEST_F(CameraLanguageTest, BookmarkDefaultsAreEmptyBeforeALanguageAndFollowItsNotification) {
  UnsubscribeCameraBookmarkTexts();
  EXPECT_EQ(EdgeRecordingBookmarkDescription(), "");
  SetActiveLanguageIndex(0);
  SubscribeCameraBookmarkTexts();  // no language yet: not run at once
  TCameraData camera;
  ASSERT_TRUE(camera.Deserialize({}));
  EXPECT_EQ(camera.Recording.Edge.Bookmark.Description, "");
  EXPECT_EQ(camera.Streaming.Recording.ProfileChange.Bookmark.Description, "");

  LoadActiveLanguage(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(ProfileChangeBookmarkDescription(), "Troca de perfil de gravação");
  ASSERT_TRUE(camera.Deserialize({}));
  EXPECT_EQ(camera.Recording.Edge.Bookmark.Description, "Gravação de borda");

  UnsubscribeCameraBookmarkTexts();
  SubscribeCameraBookmarkTexts();  // a language is active: run at once
  EXPECT_EQ(EdgeRecordingBookmarkDescription(), "Gravação de borda");
}

TEST(CameraDataTest, ValuesOfAnotherTypeOrOutOfRange) {
  // Every case starts with QUID and Group set to another identifier, so an empty result proves the
  // read cleared them. Every case's read succeeds.
  const TQUID held = SequentialQUID(100);
  const TQUID sent = SequentialQUID(1);
  TBytes fifteen = sent.ToBytes();
  fifteen.pop_back();
  struct Case {
    const char* name;
    TBytes block;
    std::function<void(const TCameraData&)> check;
  };
  const Case cases[] = {
      {"a port sent as a String reads its default", WireBlock().String("GeneralConnectionPort", "81").Build(),
       [](const TCameraData& c) { EXPECT_EQ(c.General.Connection.Port, 80); }},
      {"a Boolean sent as an Integer reads its default", WireBlock().Integer("GeneralActivate", 0).Build(),
       [](const TCameraData& c) { EXPECT_TRUE(c.General.Activate); }},
      {"an unknown transport is kept", WireBlock().Integer("GeneralConnectionTransport", 7).Build(),
       [](const TCameraData& c) {
         EXPECT_EQ(static_cast<int>(c.General.Connection.Transport), 7);
         EXPECT_EQ(EnumName(c.General.Connection.Transport), "");
         TCommParams back = ParseCameraBlock(c.Serialize(cdsView));
         EXPECT_EQ(back.ReadIntegerParam("GeneralConnectionTransport"), 7);
       }},
      {"an ordinal keeps its low byte", WireBlock().Integer("PTZPTZType", 0x102).Build(),
       [](const TCameraData& c) { EXPECT_EQ(c.PTZ.PTZType, ptzAnalog); }},
      {"an identifier of 15 bytes reads empty", WireBlock().Bytes("GeneralQUID", fifteen).Build(),
       [](const TCameraData& c) { EXPECT_TRUE(c.General.QUID.IsEmpty()); }},
      {"an identifier of 16 bytes", WireBlock().Bytes("GeneralQUID", sent.ToBytes()).Build(),
       [&](const TCameraData& c) { EXPECT_EQ(c.General.QUID, sent); }},
      {"an identifier sent as its text reads empty", WireBlock().String("GeneralGroup", sent.ToString()).Build(),
       [](const TCameraData& c) { EXPECT_TRUE(c.General.Group.IsEmpty()); }},
      {"bytes that are no block read as an empty one", TBytes{7, 7, 7},
       [](const TCameraData& c) { EXPECT_EQ(c.General.Model, "3S Vision N1071"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCameraData camera;
    camera.General.QUID = held;
    camera.General.Group = held;
    EXPECT_TRUE(camera.Deserialize(c.block));
    c.check(camera);
  }
}

TEST(CameraDataTest, TwoNamesEqualIgnoringCaseFailTheRead) {
  TCameraData camera;
  // Names that differ only in case count as duplicates, and the read fails.
  EXPECT_FALSE(camera.Deserialize(WireBlock().String("GeneralName", "a").String("GENERALNAME", "b").Build()));
}

constexpr const char* kTwoManualEvents =
    "4-CO:259-EV1:7-NO:Door13-DE:Front door27-AC:21-AR:7-UGR:ops7-USR:joe15-EV2:9-NO:Portão";

TEST(CameraDataTest, ManualEventsTravelStoredInFullAndAsNamesInView) {
  TCameraData camera;
  // Full mode sends the stored compressed text unchanged, while view mode sends a text rebuilt
  // from it with only each event's name and description.
  camera.Events.ManualEvents = CompressTextToBase64(kTwoManualEvents);

  TCommParams view = ParseCameraBlock(camera.Serialize(cdsView));
  EXPECT_EQ(view.ReadStringParam("EventsManualEvents"),
            "4-CO:229-EV1:7-NO:Door13-DE:Front door20-EV2:9-NO:Portão3-DE:");
  TCommParams full = ParseCameraBlock(camera.Serialize(cdsFull));
  EXPECT_EQ(full.ReadStringParam("EventsManualEvents"), camera.Events.ManualEvents);
}

TEST(CameraDataTest, LiveViewManualEventsTakeWhateverTheStoredTextReadsTo) {
  struct Case {
    const char* name;
    String stored;
    String view;
  };
  const Case cases[] = {
      {"no events", "", "4-CO:0"},
      {"a text that does not inflate", "not base64!", "4-CO:0"},
      // The second event is missing: its read fails, and it stands as an empty event.
      {"a failed read", CompressTextToBase64("4-CO:213-EV1:7-NO:Door"), "4-CO:218-EV1:7-NO:Door3-DE:14-EV2:3-NO:3-DE:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCameraDataEvents events;
    events.ManualEvents = c.stored;
    EXPECT_EQ(events.MakeLiveViewManualEvents(), c.view);
  }
}

TCameraData NamedCamera(const char* name) {
  TCameraData camera;
  camera.General.Name = name;
  // A non-default zoom scale, to show that list items carry every full-mode field.
  camera.PTZ.Joystick.ZoomScale = {1, 9};
  return camera;
}

TEST(CameraDataListTest, ItemsTravelAsFullBlocksInTheSendersOrder) {
  TCameraDataList list;
  list.Add(NamedCamera("beta"));
  list.Add(NamedCamera("Alpha"));
  TCommParams block = ParseCameraBlock(list.Serialize());
  // The block holds CO plus one REC entry per camera, 3 entries in all. Items keep the order they
  // were added in, not sorted order.
  EXPECT_EQ(block.GetCount(), 3);
  EXPECT_EQ(block.ReadIntegerParam("CO"), 2);
  for (int i = 0; i < 2; ++i) {
    const TBytes item = block.ReadBytesParam("REC" + std::to_string(i));
    EXPECT_EQ(KeysOf(item), TableKeys('F'));
    EXPECT_EQ(item, list[i].Serialize(cdsFull));
  }

  TCameraDataList received;
  ASSERT_TRUE(received.Deserialize(list.Serialize()));
  ASSERT_EQ(received.Count(), 2);
  EXPECT_EQ(received[0], list[0]);
  EXPECT_EQ(received[1].General.Name, "Alpha");
  EXPECT_EQ(received[1].PTZ.Joystick.ZoomScale, (TScale{1, 9}));
}

TEST(CameraDataListTest, SortedByNameIgnoringCaseAccentedNamesLast) {
  TCameraDataList list;
  for (const char* name : {"beta", "Ábaco", "Alpha", "zebra"}) list.Add(NamedCamera(name));
  // Sorting ignores case and puts the accented name last, as the expected order shows.
  list.SetSorted(true);
  std::vector<String> names;
  for (const TCameraData& camera : list) names.push_back(camera.General.Name);
  EXPECT_EQ(names, (std::vector<String>{"Alpha", "beta", "zebra", "Ábaco"}));
}

TEST(CameraDataListTest, AnItemThatDoesNotReadEndsTheLoad) {
  // REC1 repeats a name in another case, so its read fails. The load returns false and keeps only
  // the first camera.
  const TBytes items = WireBlock()
                           .Integer("CO", 2)
                           .Bytes("REC0", NamedCamera("a").Serialize(cdsFull))
                           .Bytes("REC1", WireBlock().String("GeneralName", "x").String("generalname", "y").Build())
                           .Build();
  TCameraDataList list;
  EXPECT_FALSE(list.Deserialize(items));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].General.Name, "a");
}

}  // namespace
}  // namespace ostravix

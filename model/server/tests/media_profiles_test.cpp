/*
 * Tests the media-profile text formats, the profile record and the localized default profiles.
 * Profile text is a chain of length-prefixed "KEY:value" items. The list nests each entry as such
 * an item named AC1, AC2 and so on, and compressed mode must decode back to the plain text. The
 * fixture tests switch the active language and the name subscription, then restore both in
 * TearDown.
 */
#include "model/server/media_profiles.h"

#include <gtest/gtest.h>

#include "core/base/compression.h"
#include "core/serialization/field_strings.h"
#include "core/serialization/record_serialization.h"
#include "core/tests/localization_state.h"
#include "model/server/default_profile_names.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

// Only Name, Description, the video pair and Audio.Activate are set; all other fields keep their
// defaults.
TMediaProfileData Profile(String name, String description, TVideoCompressionType compression, String profile,
                          bool audio) {
  TMediaProfileData data;
  data.Name = std::move(name);
  data.Description = std::move(description);
  data.Video = {compression, std::move(profile)};
  data.Audio.Activate = audio;
  return data;
}

TEST(MediaProfilesTest, ProfileTextHoldsResolutionAndNumbers) {
  // Each item is its length in characters, a dash, then "KEY:value". For example, "TXQ:-1" is 6
  // characters, giving "6-TXQ:-1", and an empty resolution still gives "4-RES:".
  EXPECT_EQ(BuildMediaProfileString("", 4, 0), "4-RES:5-TXQ:45-TQM:0");
  EXPECT_EQ(BuildMediaProfileString("1280x720", 7, 255), "12-RES:1280x7205-TXQ:77-TQM:255");
  EXPECT_EQ(BuildMediaProfileString("", -1, 0), "4-RES:6-TXQ:-15-TQM:0");
}

TEST(MediaProfilesTest, ProfileListTextNumbersItsEntriesFromOne) {
  EXPECT_EQ(EncodeMediaProfileList({}, false), "4-CO:0");
  const TMediaProfileData one[] = {Profile("Rec", "Desc", vcH264, "P", true)};
  // The entry is itself an item: "AC1:" (4) plus "6-NO:Rec" (8), "7-DE:Desc" (9), and three
  // 6-character items make 39, hence "39-AC1:". Compression appears here as a number.
  EXPECT_EQ(EncodeMediaProfileList(one, false), "4-CO:139-AC1:6-NO:Rec7-DE:Desc4-CV:54-PV:P4-AA:1");

  const TMediaProfileData two[] = {Profile("A", "", vcJPEG, "", false), Profile("Câmera", "", vcMxPEG, "", true)};
  const String text = EncodeMediaProfileList(two, false);
  EXPECT_EQ(PackedListGetValue(text, "CO"), "2");
  EXPECT_EQ(PackedListGetValue(text, "AC1"), "4-NO:A3-DE:4-CV:13-PV:4-AA:0");
  // Lengths count UTF-16 units: "NO:Câmera" is 9 of them in 10 bytes.
  EXPECT_EQ(PackedListGetValue(text, "AC2"), "9-NO:Câmera3-DE:4-CV:73-PV:4-AA:1");
}

TEST(MediaProfilesTest, CompressedListIsTheSameTextAsCompressedBase64) {
  const TMediaProfileData profiles[] = {Profile("Rec", "Gravação", vcH265, BuildMediaProfileString("", 4, 0), false)};
  const String plain = EncodeMediaProfileList(profiles, false);
  const String compressed = EncodeMediaProfileList(profiles, true);
  EXPECT_NE(compressed, plain);
  // Compressed mode differs from the plain text but decompresses from Base64 back to exactly the
  // same text.
  EXPECT_EQ(DecompressTextFromBase64(compressed), plain);
}

TEST(MediaProfilesTest, ProfileRecordTravelsByFieldList) {
  // Video and Audio travel as nested Bytes blocks, each with its own field list.
  EXPECT_EQ(FieldWireLayout<TMediaProfileData>(), "Name:String Description:String Video:Bytes Audio:Bytes");
  EXPECT_EQ(FieldWireLayout<TMediaProfileVideoData>(), "Compression:String Profile:String");
  EXPECT_EQ(FieldWireLayout<TMediaProfileAudioData>(), "Activate:String");

  const TMediaProfileData profile = Profile("Rec", "Desc", vcH264, "4-RES:", true);
  TCommParams video;
  ASSERT_TRUE(video.Deserialize(SerializeRecord(profile.Video)));
  // In record form the compression travels as its enumerator name, unlike the number in the list
  // text.
  EXPECT_EQ(video.ReadStringParam("Compression"), "vcH264");

  TMediaProfileData back;
  EXPECT_TRUE(DeserializeRecord(back, SerializeRecord(profile)));
  EXPECT_EQ(back.Name, "Rec");
  EXPECT_EQ(back.Description, "Desc");
  EXPECT_EQ(back.Video.Compression, vcH264);
  EXPECT_EQ(back.Video.Profile, "4-RES:");
  EXPECT_TRUE(back.Audio.Activate);
}

class DefaultProfilesTest : public testing::Test {
protected:
  // Leaves the names as the process had them: subscribed, and loaded only when a language
  // was active.
  void TearDown() override {
    UnsubscribeDefaultProfileNames();
    SetActiveLanguageIndex(activeBefore_);
    SubscribeDefaultProfileNames();
  }

  // Declared before registry_ and state_, so the language index is captured before they are
  // constructed or any test changes it.
  int activeBefore_ = GetActiveLanguageIndex();
  TempRegistry registry_;
  ScopedLocalizationState state_;
};

TEST_F(DefaultProfilesTest, DefaultListHoldsTheTranslatedNamesAndDescriptions) {
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);  // without the library: the built-in language
  EXPECT_EQ(DefaultRecordingProfileName(), "Gravação");
  EXPECT_EQ(DefaultVisualizationProfileName(), "Visualização");
  // Descriptions, like names, come from the active language, and their lengths are counted the
  // same way as in the list test.
  EXPECT_EQ(BuildDefaultMediaProfilesText(),
            "4-CO:296-AC1:11-NO:Gravação37-DE:Perfil padrão de gravação de vídeo4-CV:023-PV:4-RES:5-TXQ:45-TQM:0"
            "4-AA:0104-AC2:15-NO:Visualização41-DE:Perfil padrão de visualização de vídeo4-CV:023-PV:4-RES:"
            "5-TXQ:75-TQM:04-AA:0");
}

TEST_F(DefaultProfilesTest, NamesFollowTheNotificationWhileSubscribed) {
  UnsubscribeDefaultProfileNames();
  // Once unsubscribed, the names read as empty.
  EXPECT_EQ(DefaultRecordingProfileName(), "");
  SetActiveLanguageIndex(0);
  SubscribeDefaultProfileNames();
  EXPECT_EQ(DefaultVisualizationProfileName(), "");  // no language yet: not run at once
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(DefaultVisualizationProfileName(), "Visualização");

  UnsubscribeDefaultProfileNames();
  SubscribeDefaultProfileNames();  // a language is active: run at once
  EXPECT_EQ(DefaultRecordingProfileName(), "Gravação");
}

TEST_F(DefaultProfilesTest, DefaultListIsBuiltOnceAndKept) {
  const String first = GetDefaultMediaProfilesText();
  UnsubscribeDefaultProfileNames();  // the names change...
  // The text is built on the first call and kept, so later changes to the names do not reach it.
  EXPECT_EQ(GetDefaultMediaProfilesText(), first);
  SubscribeDefaultProfileNames();
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);  // ...and change again with the language
  EXPECT_EQ(GetDefaultMediaProfilesText(), first);
  EXPECT_EQ(PackedListGetValue(first, "CO"), "2");
}

}  // namespace
}  // namespace ostravix

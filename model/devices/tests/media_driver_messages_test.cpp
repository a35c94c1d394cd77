/*
 * Checks the media-driver message table: the ID, severity and text identifier each index takes. It
 * then checks that a subscribed table is rebuilt once per language notification, and that an
 * unsubscribed one is emptied and no longer rebuilt.
 */
#include "model/devices/media_driver_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "core/i18n/localization.h"
#include "core/i18n/translation_data.h"
#include "core/tests/localization_state.h"

namespace ostravix {
namespace {

// A language whose every text is its own identifier.
String IdentifierAsText(std::string_view TextID) { return String(TextID); }

TEST(MediaDriverMessagesTest, EntriesCarryTheirIDSeverityAndTextByIndex) {
  BuildMediaDriverMessages(IdentifierAsText);
  const TMediaDriverMessages messages = MediaDriverMessages();
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].ID, static_cast<TMediaDriverMessageID>(i + 1));
    // Only index 7 and indexes 19 to 28 are attention messages; every other index is info.
    const bool attention = i == 7 || (i >= 19 && i <= 28);
    EXPECT_EQ(messages[i].MsgType, attention ? cmtAttention : cmtInfo);
  }
  const struct {
    size_t index;
    const char* text;
  } texts[] = {{0, "IDS_10000"}, {15, "IDS_10015"}, {16, "IDS_10021"}, {18, "IDS_10023"}, {19, "IDS_10016"},
               {22, "IDS_10024"}, {23, "IDS_10028"}, {24, "IDS_10019"}, {28, "IDS_10027"}};
  for (const auto& t : texts) EXPECT_EQ(messages[t.index].Msg, t.text) << t.index;
}

class MediaDriverMessagesLanguageTest : public testing::Test {
protected:
  // Language index 1 is active in each test, so the expected texts below are that language's
  // translations.
  void SetUp() override { SetActiveLanguageIndex(1); }
  // Leaves the module subscribed, as the process start left it.
  void TearDown() override { SubscribeMediaDriverMessages(); }

  ScopedLocalizationState state_;
};

TEST_F(MediaDriverMessagesLanguageTest, EveryLanguageChangeRebuildsTheTextsOnce) {
  SubscribeMediaDriverMessages();  // already subscribed: a language is active, so it runs at once
  const uint64_t builds = MediaDriverMessagesBuildCount();
  // Each notification rebuilds the table exactly once, as the build count grows by one per call.
  LanguageUpdateNotifier().Notify();
  EXPECT_EQ(MediaDriverMessagesBuildCount(), builds + 1);
  LanguageUpdateNotifier().Notify();
  EXPECT_EQ(MediaDriverMessagesBuildCount(), builds + 2);

  const TMediaDriverMessages messages = MediaDriverMessages();
  EXPECT_EQ(messages[16].Msg, GetLocalizedText("IDS_10021"));
  EXPECT_EQ(messages[16].Msg, "O seu equipamento não suporta configuração de resolução de imagem em sessões de mídia.");
  EXPECT_EQ(messages[19].Msg,
            "Atenção: A configuração de compressão de vídeo do Encoder no seu equipamento deve estar configurada em "
            "\"MPEG4 Compliant\"");
}

TEST_F(MediaDriverMessagesLanguageTest, UnsubscribingReleasesTheTextsAndStopsTheRebuilds) {
  // After unsubscribing, a notification leaves the build count unchanged and every message text
  // reads empty.
  UnsubscribeMediaDriverMessages();
  const uint64_t builds = MediaDriverMessagesBuildCount();
  LanguageUpdateNotifier().Notify();
  EXPECT_EQ(MediaDriverMessagesBuildCount(), builds);
  for (const TMediaDriverMessage& message : MediaDriverMessages()) EXPECT_EQ(message.Msg, "");
}

}  // namespace
}  // namespace ostravix

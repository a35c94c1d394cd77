// What a received frame's compressed values may inflate to together, against the largest
// command a client is served that inflates anything: a session configuration within one
// session's zone limits, written as a client of the old form writes it, every rule with its
// event actions as the compressed alarm-action text "AAC". And what the old texts' lists may
// make a received frame build.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "core/base/compression.h"
#include "core/base/inflate_budget.h"
#include "core/base/legacy_numbers.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/param_budget.h"
#include "core/tests/scoped_command_registry.h"
#include "server/configuration/tests/configuration_test_data.h"
#include "server/engines/zone_limits.h"
#include "server/network/tests/network_sessions_fixture.h"
#include "server/tests/old_form_configuration.h"

namespace ostravix {
namespace {

using namespace testing_support;

TEventActions Converted(const String& Text) {
  TEventActions actions;
  actions.Deserialize(Text, false);
  return actions;
}

std::unique_ptr<TAnalyticsEngineConfigurationData> LargestVCA(const TEventActions& Actions) {
  return VCAWithZones(int32_t(kMaxSessionZones), Actions);
}

std::unique_ptr<TAnalyticsEngineConfigurationData> LargestQuorvane(const TEventActions& Actions) {
  return QuorvaneWithZones(int32_t(kMaxSessionZones), Actions);
}

// A create-session of the configuration in the old form, each rule's text Text.
std::string OldFormCreate(const String& Name, const TAnalyticsEngineConfigurationData& Data, const String& Text,
                          int* Texts = nullptr) {
  const TCommParams params = OldFormCreateSession(Name, Data, Text, Texts);
  const TBytes frame = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsCreateSession>(), &params);
  return std::string(frame.begin(), frame.end());
}

// The largest configurations of each engine, every rule with an old text: for QRVAnalytics
// every text as full as a client writes one; for VCA, whose 256 zones hold 3,073 rules,
// each text a message to a group, as the bound holds only half as many full texts.
TEST(ReceivedInflateBounds, TheLargestOldFormConfigurationsInflateToLessThanHalfTheBound) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsNetworkCommands();
  const String full = FullOldActionText();
  TCommParams list;
  ASSERT_TRUE(list.Deserialize(Converted(full).Actions));
  ASSERT_EQ(list.ReadIntegerParam("Count"), 9) << "every action of the text converts";
  const struct {
    const char* name;
    std::unique_ptr<TAnalyticsEngineConfigurationData> (*make)(const TEventActions&);
    String text;
  } cases[] = {{"QRVAnalytics", LargestQuorvane, full}, {"VCA", LargestVCA, OldMessageText("Objeto na zona")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const String& text = c.text;
    const String packed = CompressTextToBase64(text);
    const auto sent = c.make(Converted(text));
    int texts = 0;
    const std::string frame = OldFormCreate("Cam1", *sent, packed, &texts);
    TParamBudget params(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max());
    TInflateBudget inflate(std::numeric_limits<size_t>::max());
    String name;
    TCommParams block;
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
    ASSERT_EQ(DecodeCommandFrameBorrowed(bytes, frame.size(), name, block), int64_t(frame.size()));
    const auto received = CreateCommandFromName(name, block);
    const auto* loaded = dynamic_cast<TCommCommandAnalyticsCreateSession*>(received.get());
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->DataLoaded());
    EXPECT_EQ(ZoneLimitsExcess(*loaded->Data), "") << "a configuration one session may hold";
    EXPECT_EQ(loaded->Data->Serialize(), sent->Serialize()) << "every text converted";
    std::printf("largest %s configuration of the old form: %zu bytes, %d texts of %zu bytes inflated to %zu bytes "
                "(bound %zu)\n",
                c.name, frame.size(), texts, text.size(), inflate.Used(), kDefaultMaxCommandFrameInflate);
    EXPECT_EQ(inflate.Used(), size_t(texts) * text.size());
    EXPECT_LE(inflate.Used() * 2, kDefaultMaxCommandFrameInflate) << "less than half the bound";
  }
}

using ReceivedInflateBoundsTest = NetworkSessionsFixture;

TEST_F(ReceivedInflateBoundsTest, AnOldFormConfigurationIsServedAndTextsPastTheBoundsCloseOnlyTheirConnection) {
  const String text = FullOldActionText();
  auto peer = LoggedIn(aalControl);
  EXPECT_EQ(Ask(*peer, OldFormCreate("Cam1", *QuorvaneWithZones(2, Converted(text)), CompressTextToBase64(text))),
            "Cam1 crcOK seOK");

  // One text past the inflate bound by itself; texts each well within it but past it
  // together; texts of a few bytes whose preset lists count more records than the frame's
  // parameter bound.
  const String bomb = CompressTextToBase64(OldMessageText(String(kDefaultMaxCommandFrameInflate + 1, 'm')));
  const String quarter = CompressTextToBase64(OldMessageText(String(kDefaultMaxCommandFrameInflate / 4, 'm')));
  const String counted = Pack({"PR:" + Pack({"AT:1", "DPR:" + Pack({"CO:" + std::to_string(kMaxLegacyListCount)})})});
  const int64_t countingZones = kDefaultMaxCommandFrameParams / (2 * 3 * kMaxLegacyListCount) + 1;
  ASSERT_LE(countingZones, kMaxSessionZones);
  const struct {
    const char* name;
    std::string frame;
  } cases[] = {
      {"one text", OldFormCreate("Cam2", *QuorvaneWithZones(1, {}), bomb)},
      {"six texts", OldFormCreate("Cam2", *QuorvaneWithZones(3, {}), quarter)},
      {"counted lists", OldFormCreate("Cam2", *QuorvaneWithZones(int32_t(countingZones), {}),
                                      CompressTextToBase64(counted))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto other = LoggedIn(aalControl);
    other->Send(c.frame);
    ASSERT_TRUE(PumpUntil([&] { return other->closed; }));
    EXPECT_EQ(other->frames.size(), 2u) << "the frame was answered";
    EXPECT_EQ(Ask(*peer, InputFrame("Nowhere", 10)), "Nowhere sidErrorSessionNotFound seOK");
  }
  EXPECT_FALSE(peer->closed);
}

}  // namespace
}  // namespace ostravix

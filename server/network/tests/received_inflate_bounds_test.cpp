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

namespace ostravix {
namespace {

using namespace testing_support;

// An old alarm-action text as full as a client writes one: every action, on a schedule, with
// its texts, presets and outputs, and the receivers.
String FullOldActionText() {
  const String schedule = Pack({"SG:08:00-12:00;13:00-18:00", "TE:08:00-12:00;13:00-18:00",
                                "QU:08:00-12:00;13:00-18:00", "QT:08:00-12:00;13:00-18:00",
                                "SX:08:00-12:00;13:00-17:00", "SB:09:00-13:00", "DM:"});
  const String message = "Objeto detectado na zona monitorada: verifique as imagens da camera e acione a equipe";
  std::vector<String> presets = {"CO:8"}, outputs = {"CO:8"};
  for (int i = 0; i < 8; ++i) {
    const String camera = "CAM:Camera " + std::to_string(i + 1);
    presets.push_back("REG" + std::to_string(i) + ":" + Pack({camera, "ID:" + std::to_string(i + 1)}));
    outputs.push_back("REG" + std::to_string(i) + ":" + Pack({camera, "ID:Saida " + std::to_string(i + 1)}));
  }
  const auto block = [&](std::vector<String> items) {
    items.insert(items.begin(), {"AT:1", "AG:" + schedule});
    return Pack(items);
  };
  return Pack({
      "EM:" + block({"DGR:Supervisores", "DME:" + message, "ACIA:1", "ACIC:Camera 1,Camera 2", "SMS:1"}),
      "IM:" + block({"DCA:Camera 1,Camera 2,Camera 3"}),
      "SM:" + block({"DID:3", "DDR:10"}),
      "ME:" + block({"DME:" + message}),
      "SC:" + block({"DSO:1"}),
      "PR:" + block({"DPR:" + Pack(presets)}),
      "SA:" + block({"DSA:" + Pack(outputs)}),
      "HR:" + block({"DMT:1", "DUR:http://central.local:8080/api/alarmes?origem=analitico", "DUS:integracao",
                     "DPW:segredo", "DDT:{\"zona\":\"entrada\",\"tipo\":\"objeto\",\"prioridade\":2}"}),
      "TI:" + block({"DTI:Temporizador 1,Temporizador 2"}),
      "AR:" + Pack({"UGR:Operadores,Supervisores", "USR:admin,vigilante"}),
  });
}

void AppendLittleEndian(TBytes& Out, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

TEventActions Converted(const String& Text) {
  TEventActions actions;
  actions.Deserialize(Text, false);
  return actions;
}

// The block with every "EAC" at any depth replaced by the String "AAC" holding Text, as a
// client of the old form writes its configuration; Texts counts them.
TBytes OldForm(std::span<const uint8_t> Block, const String& Text, int& Texts) {
  TCommParams params;
  if (!params.Deserialize(Block.data(), Block.size())) return TBytes(Block.begin(), Block.end());
  TBytes out{1};
  AppendLittleEndian(out, static_cast<uint32_t>(params.GetCount()));
  for (int i = 0; i < params.GetCount(); ++i) {
    const TCommParam& param = params.GetParam(i);
    String name = param.Name;
    uint8_t type = static_cast<uint8_t>(param.GetParamType());
    TBytes value(param.GetDataSize());
    param.WriteData(value.data(), value.size());
    if (name == "EAC") {
      name = "AAC";
      type = ptString;
      value.assign(Text.begin(), Text.end());
      ++Texts;
    } else if (type == ptBytes) {
      value = OldForm(value, Text, Texts);
    }
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(type);
    AppendLittleEndian(out, static_cast<uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

void SetActions(TAnalyticsVCARules& Rules, const TEventActions& Actions) {
  for (TAnalyticsVCARule* rule : std::initializer_list<TAnalyticsVCARule*>{
           &Rules.Presence, &Rules.Enter, &Rules.Exit, &Rules.Appear, &Rules.Disappear, &Rules.Stopped,
           &Rules.DirectionFilter, &Rules.SpeedFilter, &Rules.Loitering, &Rules.Tailgating, &Rules.AbandonedObjects,
           &Rules.RemovedObjects}) {
    rule->EventActions = Actions;
  }
}

TPointArray Square(int32_t Seed) {
  const int32_t x = Seed % 600, y = (Seed * 7) % 440;
  return {{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}};
}

// As many zones as one session may hold, every rule set with Actions.
std::unique_ptr<TAnalyticsEngineConfigurationData> LargestVCA(const TEventActions& Actions) {
  auto data = std::make_unique<TAnalyticsEngineConfigurationDataVCA>();
  data->Data = FullVCAConfiguration();
  data->Data.Tamper.EventActions = Actions;
  TAnalyticsVCAZone zone = data->Data.Zones.Zones.at(0);
  zone.Rules = FullVCARules();
  SetActions(zone.Rules, Actions);
  data->Data.Zones.Zones.clear();
  for (int32_t id = 0; id < int32_t(kMaxSessionZones); ++id) {
    zone.ID = id;
    zone.Name = "Zona " + std::to_string(id);
    zone.Points = Square(id);
    data->Data.Zones.Zones.push_back(zone);
  }
  return data;
}

std::unique_ptr<TAnalyticsEngineConfigurationData> QuorvaneWithZones(int32_t Zones, const TEventActions& Actions) {
  auto data = std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
  data->Data = FullQuorvaneConfiguration();
  data->Data.Zones.Zones.clear();
  for (int32_t id = 0; id < Zones; ++id) {
    TAnalyticsQuorvaneZone zone = QuorvaneZone(id, Square(id));
    zone.Rules.AbandonedObjectsRule.EventActions = Actions;
    zone.Rules.RemovedObjectsRule.EventActions = Actions;
    data->Data.Zones.Zones.push_back(zone);
  }
  return data;
}

std::unique_ptr<TAnalyticsEngineConfigurationData> LargestQuorvane(const TEventActions& Actions) {
  return QuorvaneWithZones(int32_t(kMaxSessionZones), Actions);
}

// A create-session of the configuration in the old form, each rule's text Text.
std::string OldFormCreate(const String& Name, const TAnalyticsEngineConfigurationData& Data, const String& Text,
                          int* Texts = nullptr) {
  TCommParams params;
  params.CreateStringParam("Name", Name);
  params.CreateIntegerParam("EngineType", static_cast<int32_t>(Data.GetEngineType()));
  int texts = 0;
  params.CreateBytesParam("Data", OldForm(Data.Serialize(), Text, texts));
  if (Texts) *Texts = texts;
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

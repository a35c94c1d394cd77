// Session configurations as a client of the old form writes them: every rule's event
// actions as the compressed alarm-action text "AAC" in place of the block "EAC", which the
// server converts as it reads the create-session (model/events/legacy_alarm_actions.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/comm_params.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/configuration/tests/configuration_test_data.h"

namespace ostravix::testing_support {

// An old alarm-action text as full as a client writes one: every action, on a schedule, with
// its texts, presets and outputs, and the receivers.
inline String FullOldActionText() {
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

inline void SetActions(TAnalyticsVCARules& Rules, const TEventActions& Actions) {
  for (TAnalyticsVCARule* rule : std::initializer_list<TAnalyticsVCARule*>{
           &Rules.Presence, &Rules.Enter, &Rules.Exit, &Rules.Appear, &Rules.Disappear, &Rules.Stopped,
           &Rules.DirectionFilter, &Rules.SpeedFilter, &Rules.Loitering, &Rules.Tailgating, &Rules.AbandonedObjects,
           &Rules.RemovedObjects}) {
    rule->EventActions = Actions;
  }
}

inline TPointArray Square(int32_t Seed) {
  const int32_t x = Seed % 600, y = (Seed * 7) % 440;
  return {{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}};
}

// Zones zones with every rule on, each set with Actions, and the camera tampering's too.
inline std::unique_ptr<TAnalyticsEngineConfigurationData> VCAWithZones(int32_t Zones, const TEventActions& Actions) {
  auto data = std::make_unique<TAnalyticsEngineConfigurationDataVCA>();
  data->Data = FullVCAConfiguration();
  data->Data.Tamper.EventActions = Actions;
  TAnalyticsVCAZone zone = data->Data.Zones.Zones.at(0);
  zone.Rules = FullVCARules();
  SetActions(zone.Rules, Actions);
  data->Data.Zones.Zones.clear();
  for (int32_t id = 0; id < Zones; ++id) {
    zone.ID = id;
    zone.Name = "Zona " + std::to_string(id);
    zone.Points = Square(id);
    data->Data.Zones.Zones.push_back(zone);
  }
  return data;
}

// Zones zones with both rules, each set with Actions.
inline std::unique_ptr<TAnalyticsEngineConfigurationData> QuorvaneWithZones(int32_t Zones,
                                                                            const TEventActions& Actions) {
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

inline void AppendLittleEndian(TBytes& Out, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(Value >> (8 * i)));
}

// The block with every "EAC" at any depth replaced by the String "AAC" holding Text, as a
// client of the old form writes its configuration; Texts counts them.
inline TBytes OldForm(std::span<const uint8_t> Block, const String& Text, int& Texts) {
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

// The block of a create-session of Data in the old form, each rule's text Text (as sent:
// compressed Base64 for a client's); Texts, when given, counts them.
inline TCommParams OldFormCreateSession(const String& Name, const TAnalyticsEngineConfigurationData& Data,
                                        const String& Text, int* Texts = nullptr) {
  TCommParams params;
  params.CreateStringParam("Name", Name);
  params.CreateIntegerParam("EngineType", static_cast<int32_t>(Data.GetEngineType()));
  int texts = 0;
  params.CreateBytesParam("Data", OldForm(Data.Serialize(), Text, texts));
  if (Texts) *Texts = texts;
  return params;
}

}  // namespace ostravix::testing_support

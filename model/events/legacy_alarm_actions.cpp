#include "model/events/legacy_alarm_actions.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/base/compression.h"
#include "core/serialization/field_strings.h"
#include "model/devices/week_schedule.h"
#include "core/base/legacy_numbers.h"

namespace ostravix {
namespace {

using TItems = TStringArray;

String Value(const TItems& items, std::string_view key) { return StringArrayGetValue(items, key); }

TItems Block(const TItems& items, std::string_view key) { return UnpackStringList(Value(items, key)); }

// Entry i of an old list: "REG" + i, numbered from 0.
String ListEntry(const TItems& list, size_t index) { return Value(list, "REG" + std::to_string(index)); }

// Enumerations of one byte keep the low byte of the number, as the old reader did.
template <class E>
E LowByteEnum(std::string_view text, E defaultValue) {
  return static_cast<E>(static_cast<uint8_t>(LegacyIntegerOrDefault(text, defaultValue)));
}

// "%.2d": at least two digits, so 3 gives Alarm03.wav and 123 Alarm123.wav.
String AlarmSoundFile(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof(name), "Alarm%.2d.wav", number);
  return name;
}

TBytes SendEmailData(const TItems& block) {
  TEventActionSendEmailData data;
  data.EmailGroup = Value(block, "DGR");
  data.MessageText = Value(block, "DME");
  data.AttachCameraImage.AttachCameraImage = Value(block, "ACIA") == "1";
  data.AttachCameraImage.Cameras = Value(block, "ACIC");
  data.SMSType = LowByteEnum(Value(block, "SMS"), smDefault);
  return data.Serialize();
}

TBytes ShowObjectsData(const TItems& block) {
  TEventActionShowObjectsData data;
  data.Objects = Value(block, "DCA");
  return data.Serialize();
}

TBytes PlaySoundData(const TItems& block) {
  TEventActionPlaySoundData data;
  data.Filename = AlarmSoundFile(LegacyIntegerOrDefault(Value(block, "DID"), 1));
  data.PlayTime = LegacyIntegerOrDefault(Value(block, "DDR"), data.PlayTime);
  return data.Serialize();
}

TBytes SendMessageData(const TItems& block) {
  TEventActionSendMessageData data;
  data.MessageText = Value(block, "DME");
  return data.Serialize();
}

TBytes RequestAckData(const TItems& block) {
  TEventActionRequestAcknowledgeData data;
  data.Mandatory = Value(block, "DSO") == "1";
  return data.Serialize();
}

TBytes CallPresetData(const TItems& block) {
  TEventActionCallPresetRecordArray presets;
  for (const auto& entry : ReadLegacyPresetList(Value(block, "DPR")).Presets) {
    presets.push_back({entry.Camera, entry.Preset});
  }
  TEventActionCallPresetData data;
  data.SetPresets(presets);
  return data.Serialize();
}

TBytes ActivateOutputData(const TItems& block) {
  TEventActionActivateOutputRecordArray outputs;
  for (const auto& entry : ReadLegacyOutputList(Value(block, "DSA")).Saidas) {
    outputs.push_back({entry.Nome, entry.Tipo, entry.Saida});
  }
  TEventActionActivateOutputData data;
  data.SetOutputs(outputs);
  return data.Serialize();
}

TBytes HTTPRequestData(const TItems& block) {
  TEventActionHTTPRequestData data;
  data.HTTPMethod = LowByteEnum(Value(block, "DMT"), rqHTTPGet);
  data.URL = Value(block, "DUR");
  data.Username = Value(block, "DUS");
  data.Password = Value(block, "DPW");
  data.Data = Value(block, "DDT");
  return data.Serialize();
}

TBytes CreateTimerData(const TItems& block) {
  TEventActionCreateTimerData data;
  data.Timers = Value(block, "DTI");
  return data.Serialize();
}

struct TLegacyActionBlock {
  std::string_view Key;
  TEventActionType ActionType;
  TBytes (*Data)(const TItems& block);
};

// The order in which converted actions appear.
constexpr std::array<TLegacyActionBlock, 9> kActionBlocks{{
    {"EM", eaSendEmail, SendEmailData},
    {"IM", eaShowObjects, ShowObjectsData},
    {"SM", eaPlaySound, PlaySoundData},
    {"ME", eaSendMessage, SendMessageData},
    {"SC", eaRequestAck, RequestAckData},
    {"PR", eaCallPreset, CallPresetData},
    {"SA", eaActivateOutput, ActivateOutputData},
    {"HR", eaHTTPRequest, HTTPRequestData},
    {"TI", eaCreateTimer, CreateTimerData},
}};

// An item of the same kind is replaced in place, so each kind appears once.
void PutAction(TEventActionRecordArray& actions, TEventActionType type, TBytes data, TBytes schedule) {
  for (TEventActionRecord& action : actions) {
    if (action.ActionType == type) {
      action.ActionData = std::move(data);
      action.Schedule = std::move(schedule);
      return;
    }
  }
  actions.push_back({type, std::move(data), std::move(schedule)});
}

}  // namespace

TListaAcaoAlarmePosicionarPTZReg ReadLegacyPresetList(std::string_view Text) {
  const TItems list = UnpackStringList(Text);
  TListaAcaoAlarmePosicionarPTZReg result;
  result.Presets.resize(static_cast<size_t>(LegacyListCount(Value(list, "CO"))));
  for (size_t i = 0; i < result.Presets.size(); ++i) {
    const String entry = ListEntry(list, i);
    const TItems fields = UnpackStringList(entry);
    TAcaoAlarmePosicionarPTZReg& preset = result.Presets[i];
    preset.Camera = Value(fields, "CAM");
    const bool isNumber = TryParseLegacyInteger(Value(fields, "ID"), preset.Preset);
    if (entry.empty() || preset.Camera.empty() || !isNumber) break;
  }
  return result;
}

TListaAcaoAlarmeAcionarSaidaReg ReadLegacyOutputList(std::string_view Text) {
  const TItems list = UnpackStringList(Text);
  TListaAcaoAlarmeAcionarSaidaReg result;
  result.Saidas.resize(static_cast<size_t>(LegacyListCount(Value(list, "CO"))));
  for (size_t i = 0; i < result.Saidas.size(); ++i) {
    const TItems fields = UnpackStringList(ListEntry(list, i));
    TAcaoAlarmeAcionarSaidaReg& output = result.Saidas[i];
    output.Nome = Value(fields, "CAM");
    if (output.Nome.empty()) {
      output.Nome = Value(fields, "NO");
      output.Tipo = static_cast<int8_t>(LegacyStrictInteger(Value(fields, "TP")));  // the low byte, signed
    }
    output.Saida = Value(fields, "ID");
    if (output.Nome.empty() || output.Saida.empty()) break;
  }
  return result;
}

void ConvertLegacyAlarmActions(TEventActions& Actions, std::string_view OldFormat, bool Decompress) {
  const String text = Decompress ? DecompressTextFromBase64(OldFormat) : String(OldFormat);
  const TItems top = UnpackStringList(text);
  Actions.SetDefaults();

  TEventActionRecordArray actions;
  for (const TLegacyActionBlock& kind : kActionBlocks) {
    const TItems block = Block(top, kind.Key);
    if (Value(block, "AT") != "1") continue;
    TBytes data = kind.Data(block);
    PutAction(actions, kind.ActionType, std::move(data), ConvertLegacyWeekSchedule(Value(block, "AG"), false));
  }
  Actions.SetActions(actions);

  const TItems receivers = Block(top, "AR");
  Actions.Receivers.UserGroups = Value(receivers, "UGR");
  Actions.Receivers.Users = Value(receivers, "USR");
}

}  // namespace ostravix

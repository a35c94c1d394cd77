#include "model/events/legacy_alarm_actions.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/base/date_text.h"
#include "core/base/text_compare.h"
#include "core/serialization/field_strings.h"
#include "core/serialization/param_budget.h"
#include "model/devices/week_schedule.h"
#include "core/base/legacy_numbers.h"

namespace ostravix {
namespace {

// The values an old text gives the keys a reader asks for, found in one pass as views into
// it: a peer's text may inflate to millions of items, which are neither copied nor kept.
class TFields {
public:
  TFields(std::string_view Text, std::span<const std::string_view> Keys)
      : keys_(Keys), values_(PackedListGetValues(Text, Keys)) {}
  // Key is one of the keys asked for.
  std::string_view operator[](std::string_view Key) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == Key) return values_[i];
    }
    return {};
  }

private:
  std::span<const std::string_view> keys_;
  std::vector<std::string_view> values_;
};

constexpr std::string_view kTopKeys[] = {"EM", "IM", "SM", "ME", "SC", "PR", "SA", "HR", "TI", "AR"};
// Every key an action block is read for.
constexpr std::string_view kBlockKeys[] = {"AT",  "AG",  "DGR", "DME", "ACIA", "ACIC", "SMS",
                                           "DCA", "DID", "DDR", "DSO", "DPR",  "DSA",  "DMT",
                                           "DUR", "DUS", "DPW", "DDT", "DTI"};
constexpr std::string_view kReceiverKeys[] = {"UGR", "USR"};
constexpr std::string_view kCountKey[] = {"CO"};
constexpr std::string_view kPresetKeys[] = {"CAM", "ID"};
constexpr std::string_view kOutputKeys[] = {"CAM", "NO", "TP", "ID"};

// The index of a list entry's key "REG<i>", written as such a key is (decimal, no sign, no
// leading zero, "REG" in any case); -1 for any other key.
int64_t EntryIndex(std::string_view key) {
  if (key.size() < 4 || key.size() > 12 || !TextEquals(key.substr(0, 3), "REG")) return -1;
  const std::string_view digits = key.substr(3);
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int64_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index;
}

// The entries of an old list, "REG0" ... "REG<Count-1>" (empty where missing), found in one
// more pass over its items: a lookup per entry would make a list of thousands cost millions.
// Each counted entry becomes a record of Params parameters, drawn first from the budget
// open on the thread, so a count of a few bytes cannot make a received frame build more
// than its budget allows.
std::vector<std::string_view> ListEntries(std::string_view list, int64_t Params) {
  const int32_t count = LegacyListCount(TFields(list, kCountKey)["CO"]);
  if (!DrawParamBudget(int64_t(count) * Params)) {
    throw EConvertError("A list of " + std::to_string(count) + " entries is over the budget");
  }
  std::vector<std::string_view> entries(static_cast<size_t>(count));
  std::vector<bool> found(entries.size());
  ForEachPackedString(list, [&](std::string_view item) {
    const size_t colon = item.find(':');
    const int64_t index = colon == std::string_view::npos ? -1 : EntryIndex(item.substr(0, colon));
    // The first item of a key wins.
    if (index >= 0 && index < count && !found[size_t(index)]) {
      found[size_t(index)] = true;
      entries[size_t(index)] = item.substr(colon + 1);
    }
    return true;
  });
  return entries;
}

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

TBytes SendEmailData(const TFields& block) {
  TEventActionSendEmailData data;
  data.EmailGroup = block["DGR"];
  data.MessageText = block["DME"];
  data.AttachCameraImage.AttachCameraImage = block["ACIA"] == "1";
  data.AttachCameraImage.Cameras = block["ACIC"];
  data.SMSType = LowByteEnum(block["SMS"], smDefault);
  return data.Serialize();
}

TBytes ShowObjectsData(const TFields& block) {
  TEventActionShowObjectsData data;
  data.Objects = block["DCA"];
  return data.Serialize();
}

TBytes PlaySoundData(const TFields& block) {
  TEventActionPlaySoundData data;
  data.Filename = AlarmSoundFile(LegacyIntegerOrDefault(block["DID"], 1));
  data.PlayTime = LegacyIntegerOrDefault(block["DDR"], data.PlayTime);
  return data.Serialize();
}

TBytes SendMessageData(const TFields& block) {
  TEventActionSendMessageData data;
  data.MessageText = block["DME"];
  return data.Serialize();
}

TBytes RequestAckData(const TFields& block) {
  TEventActionRequestAcknowledgeData data;
  data.Mandatory = block["DSO"] == "1";
  return data.Serialize();
}

TBytes CallPresetData(const TFields& block) {
  TEventActionCallPresetRecordArray presets;
  for (const auto& entry : ReadLegacyPresetList(block["DPR"]).Presets) {
    presets.push_back({entry.Camera, entry.Preset});
  }
  TEventActionCallPresetData data;
  data.SetPresets(presets);
  return data.Serialize();
}

TBytes ActivateOutputData(const TFields& block) {
  TEventActionActivateOutputRecordArray outputs;
  for (const auto& entry : ReadLegacyOutputList(block["DSA"]).Saidas) {
    outputs.push_back({entry.Nome, entry.Tipo, entry.Saida});
  }
  TEventActionActivateOutputData data;
  data.SetOutputs(outputs);
  return data.Serialize();
}

TBytes HTTPRequestData(const TFields& block) {
  TEventActionHTTPRequestData data;
  data.HTTPMethod = LowByteEnum(block["DMT"], rqHTTPGet);
  data.URL = block["DUR"];
  data.Username = block["DUS"];
  data.Password = block["DPW"];
  data.Data = block["DDT"];
  return data.Serialize();
}

TBytes CreateTimerData(const TFields& block) {
  TEventActionCreateTimerData data;
  data.Timers = block["DTI"];
  return data.Serialize();
}

struct TLegacyActionBlock {
  std::string_view Key;
  TEventActionType ActionType;
  TBytes (*Data)(const TFields& block);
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
  // Each becomes an item of "Camera" and "Preset".
  const std::vector<std::string_view> entries = ListEntries(Text, 3);
  TListaAcaoAlarmePosicionarPTZReg result;
  result.Presets.resize(entries.size());
  for (size_t i = 0; i < result.Presets.size(); ++i) {
    const std::string_view entry = entries[i];
    const TFields fields(entry, kPresetKeys);
    TAcaoAlarmePosicionarPTZReg& preset = result.Presets[i];
    preset.Camera = fields["CAM"];
    const bool isNumber = TryParseLegacyInteger(fields["ID"], preset.Preset);
    if (entry.empty() || preset.Camera.empty() || !isNumber) break;
  }
  return result;
}

TListaAcaoAlarmeAcionarSaidaReg ReadLegacyOutputList(std::string_view Text) {
  // Each becomes an item of "DeviceName", "DeviceType" and "Output".
  const std::vector<std::string_view> entries = ListEntries(Text, 4);
  TListaAcaoAlarmeAcionarSaidaReg result;
  result.Saidas.resize(entries.size());
  for (size_t i = 0; i < result.Saidas.size(); ++i) {
    const TFields fields(entries[i], kOutputKeys);
    TAcaoAlarmeAcionarSaidaReg& output = result.Saidas[i];
    output.Nome = fields["CAM"];
    if (output.Nome.empty()) {
      output.Nome = fields["NO"];
      output.Tipo = static_cast<int8_t>(LegacyStrictInteger(fields["TP"]));  // the low byte, signed
    }
    output.Saida = fields["ID"];
    if (output.Nome.empty() || output.Saida.empty()) break;
  }
  return result;
}

void ConvertLegacyAlarmActions(TEventActions& Actions, std::string_view OldFormat, bool Decompress) {
  const String text = Decompress ? DecompressTextFromBase64(OldFormat) : String(OldFormat);
  const TFields top(text, kTopKeys);
  Actions.SetDefaults();

  TEventActionRecordArray actions;
  for (const TLegacyActionBlock& kind : kActionBlocks) {
    const TFields block(top[kind.Key], kBlockKeys);
    if (block["AT"] != "1") continue;
    TBytes data = kind.Data(block);
    PutAction(actions, kind.ActionType, std::move(data), ConvertLegacyWeekSchedule(block["AG"], false));
  }
  Actions.SetActions(actions);

  const TFields receivers(top["AR"], kReceiverKeys);
  Actions.Receivers.UserGroups = receivers["UGR"];
  Actions.Receivers.Users = receivers["USR"];
}

}  // namespace ostravix

// The converter of the old alarm-action text into an event-action set.
//
// The old text (after decompression when asked for: compressed Base64 of the UTF-8 text) is
// a field string (core/serialization/field_strings.h) of key-colon-value items. Each
// top-level block is itself such a field string: "EM" send e-mail, "IM" show objects, "SM"
// play sound, "ME" send message, "SC" request acknowledgement, "PR" call presets, "SA"
// activate outputs, "HR" HTTP request, "TI" create timer, "AR" receivers. A block is active
// when its "AT" is exactly "1"; its "AG" holds the old week-schedule text. Keys are found
// ignoring case, the first item of a key wins; numbers are read by legacy_numbers.h.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/types.h"
#include "model/events/event_actions.h"

namespace ostravix {

// The old preset and output lists, read from a block's "DPR" or "DSA" value: "CO" the
// count, then "REG0" ... "REG<CO-1>" (numbered from 0), each a field string of its own.
struct TAcaoAlarmePosicionarPTZReg {
  String Camera;
  int32_t Preset = 0;
};

struct TListaAcaoAlarmePosicionarPTZReg {
  std::vector<TAcaoAlarmePosicionarPTZReg> Presets;
};

struct TAcaoAlarmeAcionarSaidaReg {
  String Nome;
  int8_t Tipo = 0;  // device-type code; 0 is a camera
  String Saida;
};

struct TListaAcaoAlarmeAcionarSaidaReg {
  std::vector<TAcaoAlarmeAcionarSaidaReg> Saidas;
};

// Every counted entry becomes a record, so a list of a few bytes may count thousands: both
// readers first draw what the records will hold (three parameters for a preset, four for an
// output) from the parameter budget open on the thread (param_budget.h), and raise
// EConvertError when it is over, as for a count out of range.
//
// "CO" entries, each from "CAM" and "ID" (a number). Parsing stops after the first entry
// that is missing, has no camera or an "ID" that is not a number; the entries after it stay
// empty. Raises EConvertError when "CO" is negative or above kMaxLegacyListCount.
TListaAcaoAlarmePosicionarPTZReg ReadLegacyPresetList(std::string_view Text);

// "CO" entries: with a "CAM" that camera and type 0, otherwise the device "NO" and the type
// "TP", a strict number whose low byte is kept; "ID" is the output. Parsing stops after the
// first entry without a name or an output; the entries after it stay empty. Raises
// EConvertError when "CO" is negative or above kMaxLegacyListCount, or when an entry
// without "CAM" has a "TP" that is not a number (a missing entry included).
TListaAcaoAlarmeAcionarSaidaReg ReadLegacyOutputList(std::string_view Text);

// Resets Actions, then sets its action list from the active blocks (in the order above,
// each kind once) and its receivers from "AR" ("UGR" user groups, "USR" users). An empty
// text, or one that fails to decompress, gives an empty action list ("Count" 0). The
// errors of the two list readers pass to the caller with Actions left reset.
void ConvertLegacyAlarmActions(TEventActions& Actions, std::string_view OldFormat, bool Decompress);

}  // namespace ostravix

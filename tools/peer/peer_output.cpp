/*
 * Turns a received command's parameter block into one JSON line, and a run's tally into a summary
 * line. FormatCommandLine walks the top-level parameters. It swaps in the decoded result list or
 * configuration record when the command matches, and otherwise converts each parameter through
 * ShownParam, ParamToJson and BytesToJson, which recurse into nested blocks down to kMaxDepth. A
 * TWalk carries the dotted path plus one shared vector that collects where secrets were masked.
 * Both lines pass through Dump, which nulls non-finite doubles before serializing.
 */
#include "tools/peer/peer_output.h"

#include <cmath>
#include <optional>
#include <nlohmann/json.hpp>

#include "core/base/text_compare.h"
#include "core/base/windows1252.h"
#include "server/commands/analytics_network_commands.h"
#include "server/commands/analytics_payload_commands.h"
#include "tools/peer/peer_server_config.h"

namespace ostravix::peer {
namespace {

using nlohmann::ordered_json;

// Nested blocks deeper than this show as bytes: a hostile frame cannot make the decoder
// recurse without bound.
constexpr int kMaxDepth = 16;

// Where a block sits in the line ("ServerConfig.General"), and the secrets masked in it.
struct TWalk {
  std::string Path;
  // Points at the vector owned by FormatCommandLine; every copy made by Into shares it, so masks
  // found at any depth land in one list.
  std::vector<std::string>* Masked;

  // From an empty path, Into("ServerConfig") gives "ServerConfig", and that result's
  // Into("General") gives "ServerConfig.General".
  TWalk Into(const std::string& Name) const { return {Path.empty() ? Name : Path + "." + Name, Masked}; }
};

// Declared ahead because BytesToJson recurses into it.
ordered_json BlockToJson(TCommParams& Params, int Depth, const TWalk& Walk);

bool IsJpeg(std::span<const uint8_t> data) {
  // Checks the JPEG start-of-image marker followed by a marker byte; shorter data is never treated
  // as a picture.
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

ordered_json BytesToJson(std::span<const uint8_t> data, int Depth, const TWalk& Walk) {
  if (IsJpeg(data)) return {{"jpeg_bytes", data.size()}};
  // Bytes that deserialize into a non-empty block show as an object one level deeper; empty, too
  // deep or undecodable bytes fall back to their size.
  if (!data.empty() && Depth < kMaxDepth) {
    TCommParams nested;
    if (nested.DeserializeBorrowed(data.data(), data.size()) && nested.GetCount() > 0) {
      return BlockToJson(nested, Depth + 1, Walk);
    }
  }
  return {{"bytes", data.size()}};
}

ordered_json ParamToJson(const TCommParam& p, int Depth, const TWalk& Walk) {
  switch (p.GetParamType()) {
    // Each case casts by the parameter's own type tag; any other type shows as null.
    case ptInteger: return static_cast<const TCommParamInteger&>(p).Data;
    case ptCardinal: return static_cast<const TCommParamCardinal&>(p).Data;
    case ptInt64: return static_cast<const TCommParamInt64&>(p).Data;
    case ptDouble: return static_cast<const TCommParamDouble&>(p).Data;
    case ptDateTime: return static_cast<const TCommParamDateTime&>(p).Data.Value;
    case ptSingle: return static_cast<const TCommParamSingle&>(p).Data;
    case ptBoolean: return static_cast<const TCommParamBoolean&>(p).Data;
    // Converted from Windows-1252 so the line holds UTF-8 text.
    case ptAnsiString: return Windows1252ToUtf8(static_cast<const TCommParamAnsiString&>(p).Data);
    case ptString: return static_cast<const TCommParamString&>(p).Data;
    case ptBytes: return BytesToJson(static_cast<const TCommParamBytes&>(p).Data(), Depth, Walk);
    default: return nullptr;
  }
}

// A parameter's value, a password's masked whatever command carries it.
ordered_json ShownParam(const TCommParam& p, int Depth, const TWalk& Walk) {
  ordered_json value = ParamToJson(p, Depth, Walk.Into(p.Name));
  // Only a non-empty text value is masked; an empty password stays "" and is not listed.
  if (IsPasswordFieldName(p.Name) && value.is_string() && !value.get_ref<const std::string&>().empty()) {
    value = kMaskedSecret;
    Walk.Masked->push_back(Walk.Into(p.Name).Path);
  }
  return value;
}

ordered_json BlockToJson(TCommParams& Params, int Depth, const TWalk& Walk) {
  ordered_json j = ordered_json::object();
  for (int i = 0; i < Params.GetCount(); ++i) {
    const TCommParam& p = Params.GetParam(i);
    // A repeated name keeps its first position but takes the later value.
    j[p.Name] = ShownParam(p, Depth, Walk);
  }
  return j;
}

template <class TCommand>
bool DecodeList(const String& Command, TCommParams& Params, const TWalk& Walk, ordered_json& out) {
  // Returns false and leaves out untouched on another command, so the caller's chain tries each
  // list type in turn.
  if (!SameText(Command, CommandNameOf<TCommand>())) return false;
  TCommand command;
  command.LoadParams(Params);
  ordered_json items = ordered_json::array();
  for (int i = 0; i < command.List.Count(); ++i) {
    TCommParams item;
    // A null item becomes an empty object, keeping the item count and order.
    if (command.List[i] != nullptr) command.List[i]->SaveParams(item);
    items.push_back(BlockToJson(item, 1, Walk));
  }
  out = {{"Width", command.List.Width}, {"Height", command.List.Height}, {"Items", std::move(items)}};
  return true;
}

// Doubles that JSON cannot hold (NaN, infinities) would make the line invalid.
void ScrubNonFinite(ordered_json& j) {
  if (j.is_number_float() && !std::isfinite(j.get<double>())) {
    j = nullptr;
  } else if (j.is_structured()) {
    // Recurses through arrays and objects so nested doubles are scrubbed too.
    for (auto& child : j) ScrubNonFinite(child);
  }
}

std::string Dump(ordered_json& j) {
  ScrubNonFinite(j);
  // The replace handler substitutes invalid UTF-8 instead of throwing, and -1 gives a single
  // compact line.
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// For example, 0.0123456 seconds rounds to 0.012.
double RoundMillis(double t) { return std::round(t * 1000) / 1000; }

// The configuration answer's record by its own field list, so values keep their types
// (true, not "True"); nullopt when the block does not load as the record.
std::optional<ordered_json> DecodeServerConfig(const String& Command, TCommParams& Params, const TWalk& Walk) {
  if (!SameText(Command, CommandNameOf<TCommCommandOstravixConfig>())) return std::nullopt;
  TCommCommandOstravixConfig answer;
  // On a failed load the caller shows ServerConfig through the generic path instead.
  if (!answer.LoadParams(Params)) return std::nullopt;
  std::vector<std::string> masked;
  ordered_json config = ServerConfigToJson(answer.ServerConfig, masked);
  // The record's paths are relative to it; Walk already ends in "ServerConfig", so they gain that
  // prefix.
  for (const std::string& path : masked) Walk.Masked->push_back(Walk.Into(path).Path);
  return config;
}

ordered_json LabelToJson(const TFrameLabel& Label) {
  // An empty file name means a video frame, shown by its index.
  if (Label.File.empty()) return Label.Index;
  return Label.File;
}

}  // namespace

std::string FormatCommandLine(double T, const String& Command, TCommParams& Params, const TAnswerSource* Source) {
  ordered_json j = {{"t", RoundMillis(T)}, {"command", Command}};
  std::vector<std::string> masked;
  const TWalk top{"", &masked};
  ordered_json list;
  const bool isList = DecodeList<TCommCommandAnalyticsObjectsList>(Command, Params, top, list) ||
                      DecodeList<TCommCommandAnalyticsCounterList>(Command, Params, top, list) ||
                      DecodeList<TCommCommandAnalyticsZoneList>(Command, Params, top, list);
  std::optional<ordered_json> config = DecodeServerConfig(Command, Params, top.Into("ServerConfig"));
  for (int i = 0; i < Params.GetCount(); ++i) {
    const TCommParam& p = Params.GetParam(i);
    // Only the parameter named List is replaced, and only when a list type matched.
    if (isList && SameText(p.Name, "List")) {
      j[p.Name] = list;
    } else if (config && SameText(p.Name, "ServerConfig")) {
      j[p.Name] = *config;
    } else {
      j[p.Name] = ShownParam(p, 0, top);
    }
  }
  // Equal labels give a single "source"; otherwise "source_between" is [oldest, newest].
  if (Source != nullptr && Source->First == Source->Last) {
    j["source"] = LabelToJson(Source->First);
  } else if (Source != nullptr) {
    j["source_between"] = {LabelToJson(Source->First), LabelToJson(Source->Last)};
  }
  // The key is left out when nothing was masked.
  if (!masked.empty()) j["masked"] = masked;
  return Dump(j);
}

std::string FormatSummaryLine(double T, const TPeerTally& Tally) {
  ordered_json j = {{"t", RoundMillis(T)},
                    {"command", "summary"},
                    {"session", Tally.Session},
                    {"frames_sent", Tally.FramesSent},
                    {"frames_answered", Tally.FramesAnswered},
                    {"frames_unanswered", Tally.FramesUnanswered},
                    {"responses", Tally.Responses},
                    {"received", Tally.Received},
                    {"pongs_sent", Tally.PongsSent},
                    {"pictures_saved", Tally.PicturesSaved},
                    {"exit", Tally.ExitCode}};
  return Dump(j);
}

}  // namespace ostravix::peer

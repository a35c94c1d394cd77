#include "tools/peer/peer_output.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/base/text_compare.h"
#include "core/base/windows1252.h"
#include "server/commands/analytics_payload_commands.h"

namespace ostravix::peer {
namespace {

using nlohmann::ordered_json;

// Nested blocks deeper than this show as bytes: a hostile frame cannot make the decoder
// recurse without bound.
constexpr int kMaxDepth = 16;

ordered_json BlockToJson(TCommParams& Params, int Depth);

bool IsJpeg(std::span<const uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

ordered_json BytesToJson(std::span<const uint8_t> data, int Depth) {
  if (IsJpeg(data)) return {{"jpeg_bytes", data.size()}};
  if (!data.empty() && Depth < kMaxDepth) {
    TCommParams nested;
    if (nested.DeserializeBorrowed(data.data(), data.size()) && nested.GetCount() > 0) {
      return BlockToJson(nested, Depth + 1);
    }
  }
  return {{"bytes", data.size()}};
}

ordered_json ParamToJson(const TCommParam& p, int Depth) {
  switch (p.GetParamType()) {
    case ptInteger: return static_cast<const TCommParamInteger&>(p).Data;
    case ptCardinal: return static_cast<const TCommParamCardinal&>(p).Data;
    case ptInt64: return static_cast<const TCommParamInt64&>(p).Data;
    case ptDouble: return static_cast<const TCommParamDouble&>(p).Data;
    case ptDateTime: return static_cast<const TCommParamDateTime&>(p).Data.Value;
    case ptSingle: return static_cast<const TCommParamSingle&>(p).Data;
    case ptBoolean: return static_cast<const TCommParamBoolean&>(p).Data;
    case ptAnsiString: return Windows1252ToUtf8(static_cast<const TCommParamAnsiString&>(p).Data);
    case ptString: return static_cast<const TCommParamString&>(p).Data;
    case ptBytes: return BytesToJson(static_cast<const TCommParamBytes&>(p).Data(), Depth);
    default: return nullptr;
  }
}

ordered_json BlockToJson(TCommParams& Params, int Depth) {
  ordered_json j = ordered_json::object();
  for (int i = 0; i < Params.GetCount(); ++i) {
    const TCommParam& p = Params.GetParam(i);
    j[p.Name] = ParamToJson(p, Depth);
  }
  return j;
}

template <class TCommand>
bool DecodeList(const String& Command, TCommParams& Params, ordered_json& out) {
  if (!SameText(Command, CommandNameOf<TCommand>())) return false;
  TCommand command;
  command.LoadParams(Params);
  ordered_json items = ordered_json::array();
  for (int i = 0; i < command.List.Count(); ++i) {
    TCommParams item;
    if (command.List[i] != nullptr) command.List[i]->SaveParams(item);
    items.push_back(BlockToJson(item, 1));
  }
  out = {{"Width", command.List.Width}, {"Height", command.List.Height}, {"Items", std::move(items)}};
  return true;
}

// Doubles that JSON cannot hold (NaN, infinities) would make the line invalid.
void ScrubNonFinite(ordered_json& j) {
  if (j.is_number_float() && !std::isfinite(j.get<double>())) {
    j = nullptr;
  } else if (j.is_structured()) {
    for (auto& child : j) ScrubNonFinite(child);
  }
}

std::string Dump(ordered_json& j) {
  ScrubNonFinite(j);
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

double RoundMillis(double t) { return std::round(t * 1000) / 1000; }

}  // namespace

std::string FormatCommandLine(double T, const String& Command, TCommParams& Params) {
  ordered_json j = {{"t", RoundMillis(T)}, {"command", Command}};
  ordered_json list;
  const bool isList = DecodeList<TCommCommandAnalyticsObjectsList>(Command, Params, list) ||
                      DecodeList<TCommCommandAnalyticsCounterList>(Command, Params, list) ||
                      DecodeList<TCommCommandAnalyticsZoneList>(Command, Params, list);
  for (int i = 0; i < Params.GetCount(); ++i) {
    const TCommParam& p = Params.GetParam(i);
    j[p.Name] = isList && SameText(p.Name, "List") ? list : ParamToJson(p, 0);
  }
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

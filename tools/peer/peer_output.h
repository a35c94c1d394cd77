// The peer's output: one JSON line per received command and a summary line at the end.
//
//   {"t":0.012,"command":"TCommCommandAnalyticsSessionInputDataResponse","Name":"peer",
//    "ResponseCode":"sidOK","SessionErrorCode":"seOK"}
//
// "t" is seconds since the run started. Every parameter appears under its wire name with
// its value; a Bytes value holding a parameter block appears decoded (so records and
// events nest), a JPEG as {"jpeg_bytes": size}, other bytes as {"bytes": size}; the
// compressed "List" of the three result-list commands appears as the list's "Width",
// "Height" and "Items"; the configuration answer's "ServerConfig" as its record, with
// typed values. A text parameter or field named like a password ("AdminPassword") that is
// not empty appears as "********", and the line's "masked" lists where.
//
// A frame's answer that reports an error says which frame it was, as far as the peer can
// tell: "source" is the folder's file name or the video's frame index (0 first); with
// several frames awaiting their answers (one of them may have been replaced by a newer one
// and never be answered), "source_between" gives the oldest and the newest of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "tools/peer/peer_frames.h"

namespace ostravix::peer {

// The frames an answer may be for: Last is First when it is known to be for First.
struct TAnswerSource {
  TFrameLabel First;
  TFrameLabel Last;
};

// The JSON line (without the line end) for a received command at T seconds; Source is
// given for a frame's answer that reports an error.
std::string FormatCommandLine(double T, const String& Command, TCommParams& Params,
                              const TAnswerSource* Source = nullptr);

// What a run saw, for its summary line.
struct TPeerTally {
  String Session;
  uint64_t FramesSent = 0;
  uint64_t FramesAnswered = 0;    // input-data responses for the session
  uint64_t FramesUnanswered = 0;  // sent and never answered: replaced by a newer frame, or lost
  uint64_t PongsSent = 0;
  uint64_t PicturesSaved = 0;
  std::map<String, uint64_t> Received;   // per command name
  std::map<String, uint64_t> Responses;  // input-data responses by ResponseCode
  std::map<String, uint64_t> Failed;     // error answers by FailureKey (peer_frame_outcome.h)
  int ExitCode = 0;
};

std::string FormatSummaryLine(double T, const TPeerTally& Tally);

}  // namespace ostravix::peer

// The load verb: Connections connections, each logged in with Sessions sessions, every
// session sending the same pre-encoded frames (JPEG pictures, or the H.264 access units of
// a folder) in a loop at Fps for RunSeconds.
//
// A run goes: frames encoded once; the servers chosen (--host, or --discover: every
// server heard, least loaded first); every connection logs in, creates its sessions and
// waits for each session's ready notice (a frame sent before it is never answered); the
// frames flow from one common start; each connection then waits until its frames are
// answered, or until no answer has come for --linger seconds, and deletes its sessions.
// The measured window opens --warmup seconds into the flow and closes when every
// connection has drained. A progress line goes to Err every second, the JSON summary
// (peer_load_stats.h) to Out.
//
// Sessions start at different frames of the loop, so the server does not see every
// session carry the same picture at once. An H.264 session must start at a key frame to be
// decodable, and the loop wraps from the last frame to the first, so an H.264 folder for a
// load run should start with a key frame.
//
// With --lockstep each session sends its next frame only once its last one is answered: a
// session then never holds a frame that a newer one could replace, so every frame sent is
// owed an answer and one left unanswered was lost; a server that falls behind lets turns
// pass instead (fewer frames sent). Without it the sessions keep the rate whatever the
// answers do.
//
// Latency is the time from a frame's send to its answer. The answer names only the
// session, and a frame replaced by a newer one before its turn is never answered, so each
// answer is matched to the session's oldest frame still waiting: when the server keeps
// up that is exact; once it has dropped frames, the dropped ones stay at the front of
// their sessions' queues and every later figure of those sessions is an upper bound
// (too high by the frames dropped times the frame interval); in lockstep every figure is
// exact. The count of frames left without an answer is exact either way.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/peer/peer_frames.h"
#include "tools/peer/peer_options.h"

namespace ostravix::peer {

// At most this many frames are encoded and kept in memory; a longer source is cut.
inline constexpr size_t kMaxLoadFrames = 250;

// The frame a session wanting to start at Wanted (taken modulo the frames) starts at: the
// last key frame at or before it, else the first key frame after it (a loop whose frame 0
// is no key frame), else Wanted itself (no key frame at all). Every JPEG is a key frame.
size_t SessionStartFrame(const std::vector<TFrame>& Frames, size_t Wanted);

// Where the run's Index-th session starts: at SessionStartFrame of its turn (Index modulo
// the frames), held back by as many frame intervals as that key frame lies before its
// turn, so that an H.264 session keeps its turn's timing and the sessions' key frames,
// which cost the server most, fall at different times as real cameras' do.
struct TSessionStart {
  size_t Frame = 0;
  size_t Holdback = 0;  // frame intervals to wait before the first frame
};
TSessionStart SessionStart(const std::vector<TFrame>& Frames, size_t Index);

// Exit codes as RunPeer's: 0 when every connection logged in, created its sessions and
// streamed to the end (frames left unanswered show in the summary, not in the code); 1
// when a login or a session was refused; 2 for anything else; 3 when all went so and yet
// not one frame was analysed. Frames that failed are told on stderr by their answers.
int RunLoad(const TPeerOptions& Options, const std::string& Password, std::ostream& Out, std::ostream& Err);

}  // namespace ostravix::peer

// The command frame: the byte envelope of one command on a stream connection
// (docs/protocol.md has it byte by byte).
//
//   D1 51 F0 27 | frame length - 8 (uint32 BE) | version 1 | N | name (N bytes)
//   | L (uint32 BE) | parameter block (L bytes; none when L = 0)
//
// A frame is N + L + 14 bytes. Frames are peer input: decoding takes a maximum frame size
// and refuses any length above it before waiting for, or allocating, anything.
//
// Receive path without copying a payload: the connection decodes with
// DecodeCommandFrameBorrowed, so the block's Bytes values view its receive buffer, then
// creates and dispatches the command (CreateCommandFromName), whose payload fields may view
// the same memory. Lifetime rule: the frame's bytes must stay in the receive buffer,
// unchanged and unmoved, until the command has been dispatched and the block cleared or
// reused; only then may the connection drop the frame from the buffer or read more into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/protocol/comm_command.h"
#include "core/serialization/comm_params.h"
#include "core/base/exceptions.h"
#include "core/base/types.h"

namespace ostravix {

constexpr uint8_t kCommandFrameMagic[4] = {0xD1, 0x51, 0xF0, 0x27};
constexpr uint8_t kCommandFrameVersion = 1;
constexpr size_t kCommandFrameOverhead = 14;
// The default of the connections' maximum frame size setting.
constexpr size_t kDefaultMaxCommandFrameSize = 64 * 1024 * 1024;
// The defaults of the connections' bounds on the parameters of one received frame, its
// command's nested blocks included, and of any one block in it (TParamBudget). The total
// bounds what reading any frame costs the service thread, so it is sized from the largest
// command a client sends that the server accepts, with a margin: the largest session
// configuration one session's limits accept (server/engines/zone_limits.h) reads some
// 71,000 parameters; a zone holding as many points as a list may, a block of some 8,200.
constexpr int64_t kDefaultMaxCommandFrameParams = 1 << 17;
constexpr int64_t kDefaultMaxCommandBlockParams = 1 << 15;
// The default of the connections' bound on the bytes that one received frame's compressed
// values inflate to together as its command loads (TInflateBudget). A session configuration
// whose rules carry their event actions as the old compressed text inflates some 2.8 KB a
// rule when each holds every action: the bound holds some 1,500 such rules, nearly three
// times the 512 rules of a QRVAnalytics configuration within those limits.
constexpr size_t kDefaultMaxCommandFrameInflate = 4 * 1024 * 1024;

// A frame whose lengths do not fit their 32-bit fields.
class ECommandFrameTooLarge : public Exception {
public:
  ECommandFrameTooLarge() : Exception("Command frame too large") {}
};

// The frame's size for a command name and a block (nullptr: a class sent alone, L = 0).
// Names are sent as 8-bit text, cut to 255 bytes.
size_t CommandFrameSize(std::string_view command, const TCommParams* params);
// Writes the frame into out, which holds CommandFrameSize bytes; the block is written in
// place, with no copy of its own. Raises ECommandFrameTooLarge when it cannot be framed.
void WriteCommandFrame(uint8_t* out, std::string_view command, const TCommParams* params);
// The frame as bytes.
TBytes EncodeCommandFrame(std::string_view command, const TCommParams* params);
// A command object's frame: its CommandName with its GetParams block.
TBytes EncodeCommandFrame(TCommCommand& command);

// Decodes the frame at the start of data. Answers the bytes it occupies, 0 when more bytes
// are needed, or -1 when data cannot start a frame: wrong magic or version, a block that
// does not parse, or a frame-length field, block length or frame size above maxFrameSize.
// params is cleared first; command and params are set only when a whole frame is read.
int64_t DecodeCommandFrame(const uint8_t* data, size_t len, String& command, TCommParams& params,
                           size_t maxFrameSize = kDefaultMaxCommandFrameSize);
// As DecodeCommandFrame without reading the block: answers the same, but a frame whose
// block would not read still counts as whole, and only command is set. Frames are cut so
// on one thread and decoded on another.
int64_t CutCommandFrame(const uint8_t* data, size_t len, String& command,
                        size_t maxFrameSize = kDefaultMaxCommandFrameSize);
// The parameter block of the frame at the start of data, which CutCommandFrame has cut
// whole (empty for L = 0): the block's raw bytes, for a look before it is decoded.
std::span<const uint8_t> CommandFrameBlock(const uint8_t* data);
// What the head of the frame at the start of data tells, once its name and block length
// are in. Size: the bytes the frame occupies, N + L + 14. Need: the bytes that must be in
// before it can be cut, the larger of Size and its frame-length field + 8 (a field that
// overstates Size has the receiver wait for the next frame's first bytes too). Both 0
// before that; NotAFrame (and both 0) as soon as the magic or the version is wrong. Says
// nothing of the maximum frame size or of whether the block will read.
struct TCommandFrameExtent {
  size_t Size = 0;
  size_t Need = 0;
  bool NotAFrame = false;
};
TCommandFrameExtent CommandFrameExtent(const uint8_t* data, size_t len);
// The name of the frame that starts data and the entries its block begins with that lie
// whole within data, for a frame of which only the start is kept (one refused as it
// arrives). False while data does not hold the head and the name, or does not start with
// the magic and version. Reads at most the entries that fit; nothing is borrowed.
bool ReadCommandFrameLead(const uint8_t* data, size_t len, String& command, TCommParams& leading);
// As DecodeCommandFrame, but the block's Bytes values view data (see the lifetime rule).
int64_t DecodeCommandFrameBorrowed(const uint8_t* data, size_t len, String& command, TCommParams& params,
                                   size_t maxFrameSize = kDefaultMaxCommandFrameSize);

}  // namespace ostravix

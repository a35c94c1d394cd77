/*
 * Builds and reads command frames: encoding cuts the name to 8-bit text, sizes the block, and
 * writes the head, name, block length and block into one buffer. Receiving goes through Cut, whose
 * order of checks decides between waiting and refusing. After Cut, the block is either parsed
 * (Decode, copying or borrowing) or only named (CutCommandFrame, CommandFrameBlock).
 * CommandFrameExtent and ReadCommandFrameLead read a frame's head without a maximum size, for
 * buffering or for a look at a partly kept frame.
 */
#include "core/protocol/command_frame.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/base/windows1252.h"

namespace ostravix {
namespace {

// The head is 4 bytes of magic, 4 of length field, 1 of version and 1 of name length; the block
// length's 4 bytes complete the 14 of overhead.
constexpr size_t kHeadSize = 10;  // magic, frame length, version, N
constexpr int64_t kNeedMore = 0;
constexpr int64_t kNotAFrame = -1;

uint32_t GetU32BE(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void PutU32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// The name as it goes on the wire: 8-bit text, at most 255 bytes.
AnsiString WireName(std::string_view command) {
  AnsiString name = Utf8ToWindows1252(command);
  // N is one byte, so longer names are cut here, and CommandFrameSize and the writers all use the
  // same cut name.
  if (name.size() > kMaxCommandNameLength) name.resize(kMaxCommandNameLength);
  return name;
}

size_t BlockSize(const TCommParams* params) { return params ? params->GetSerializedSize() : 0; }

void WriteFrame(uint8_t* out, const AnsiString& name, const TCommParams* params, size_t blockSize) {
  constexpr uint64_t kMaxField = std::numeric_limits<uint32_t>::max();
  // The field counts the bytes after itself: a 5-byte name and a 20-byte block give 5 + 20 + 14 -
  // 8 = 31.
  const uint64_t lengthField = uint64_t{name.size()} + blockSize + kCommandFrameOverhead - 8;
  if (blockSize > kMaxField || lengthField > kMaxField) throw ECommandFrameTooLarge();
  std::memcpy(out, kCommandFrameMagic, 4);
  PutU32BE(out + 4, static_cast<uint32_t>(lengthField));
  out[8] = kCommandFrameVersion;
  out[9] = static_cast<uint8_t>(name.size());
  std::memcpy(out + kHeadSize, name.data(), name.size());
  uint8_t* blockLength = out + kHeadSize + name.size();
  PutU32BE(blockLength, static_cast<uint32_t>(blockSize));
  if (params) params->SerializeInto(blockLength + 4);
}

TBytes Encode(const AnsiString& name, const TCommParams* params) {
  const size_t blockSize = BlockSize(params);
  TBytes frame(name.size() + blockSize + kCommandFrameOverhead);
  WriteFrame(frame.data(), name, params, blockSize);
  return frame;
}

// The head up to the block length: false while it is not all in. The magic and the
// version are the caller's to check, each at its step.
struct THead {
  uint32_t lengthField = 0;
  size_t nameLength = 0;
  uint32_t blockLength = 0;
  uint64_t FrameSize() const { return uint64_t{nameLength} + blockLength + kCommandFrameOverhead; }
};

bool ReadHead(const uint8_t* data, size_t len, THead& head) {
  if (len < kHeadSize) return false;
  head.lengthField = GetU32BE(data + 4);
  head.nameLength = data[9];
  // len is at least kHeadSize here, so the subtraction cannot wrap; the name and the 4-byte block
  // length must both be in.
  if (len - kHeadSize < head.nameLength + 4) return false;
  head.blockLength = GetU32BE(data + kHeadSize + head.nameLength);
  return true;
}

bool HasMagic(const uint8_t* data) { return std::memcmp(data, kCommandFrameMagic, 4) == 0; }

// The steps in the order that decides between "need more" and "not a frame": a prefix of a
// valid frame never answers -1, and no length above the maximum is ever waited for. The
// block is left to the caller.
int64_t Cut(const uint8_t* data, size_t len, std::string_view& name, size_t maxFrameSize) {
  if (len < kHeadSize) return kNeedMore;
  if (!HasMagic(data)) return kNotAFrame;
  const uint32_t lengthField = GetU32BE(data + 4);
  // The sum is taken in 64 bits, so a field near 2^32 cannot wrap below the maximum, and a field
  // that is too large is refused before any wait.
  if (uint64_t{lengthField} + 8 > maxFrameSize) return kNotAFrame;
  if (len - 8 < lengthField) return kNeedMore;
  // The version is read only once the bytes the length field claims are in.
  if (data[8] != kCommandFrameVersion) return kNotAFrame;
  THead head;
  if (!ReadHead(data, len, head)) return kNeedMore;
  const uint64_t frameSize = head.FrameSize();
  // The block length is checked on its own, since nothing ties it to the frame-length field.
  if (frameSize > maxFrameSize) return kNotAFrame;
  if (len < frameSize) return kNeedMore;
  name = std::string_view(reinterpret_cast<const char*>(data + kHeadSize), head.nameLength);
  return static_cast<int64_t>(frameSize);
}

int64_t Decode(const uint8_t* data, size_t len, String& command, TCommParams& params, size_t maxFrameSize,
               bool borrow) {
  params.ClearParams();
  std::string_view name;
  const int64_t frameSize = Cut(data, len, name, maxFrameSize);
  // A 0 or -1 result is passed through with params left cleared.
  if (frameSize <= 0) return frameSize;
  const size_t blockAt = kHeadSize + name.size();
  const uint32_t blockLength = GetU32BE(data + blockAt);
  if (blockLength > 0) {
    const uint8_t* block = data + blockAt + 4;
    const bool parsed = borrow ? params.DeserializeBorrowed(block, blockLength) : params.Deserialize(block, blockLength);
    // A block that does not parse makes the whole frame refused, not waited for.
    if (!parsed) return kNotAFrame;
  }
  // The name is converted last, so command is untouched by any refused or partial frame.
  Windows1252ToUtf8(name, command);
  return frameSize;
}

}  // namespace

size_t CommandFrameSize(std::string_view command, const TCommParams* params) {
  return WireName(command).size() + BlockSize(params) + kCommandFrameOverhead;
}

void WriteCommandFrame(uint8_t* out, std::string_view command, const TCommParams* params) {
  WriteFrame(out, WireName(command), params, BlockSize(params));
}

TBytes EncodeCommandFrame(std::string_view command, const TCommParams* params) {
  return Encode(WireName(command), params);
}

TBytes EncodeCommandFrame(TCommCommand& command) {
  return EncodeCommandFrame(command.CommandName(), &command.GetParams());
}

int64_t CutCommandFrame(const uint8_t* data, size_t len, String& command, size_t maxFrameSize) {
  std::string_view name;
  const int64_t frameSize = Cut(data, len, name, maxFrameSize);
  if (frameSize > 0) Windows1252ToUtf8(name, command);
  return frameSize;
}

std::span<const uint8_t> CommandFrameBlock(const uint8_t* data) {
  // No bounds are checked here: the frame must have been cut whole first.
  const size_t blockAt = kHeadSize + data[9];
  return {data + blockAt + 4, GetU32BE(data + blockAt)};
}

TCommandFrameExtent CommandFrameExtent(const uint8_t* data, size_t len) {
  TCommandFrameExtent extent;
  if (len < kHeadSize) return extent;
  if (!HasMagic(data) || data[8] != kCommandFrameVersion) {
    extent.NotAFrame = true;
    return extent;
  }
  THead head;
  if (!ReadHead(data, len, head)) return extent;
  extent.Size = size_t(head.FrameSize());
  // A 3-byte name and a 10-byte block give a Size of 27; a length field of 40 makes Need 48.
  extent.Need = std::max(extent.Size, size_t{head.lengthField} + 8);
  return extent;
}

bool ReadCommandFrameLead(const uint8_t* data, size_t len, String& command, TCommParams& leading) {
  leading.ClearParams();
  if (len < kHeadSize || !HasMagic(data) || data[8] != kCommandFrameVersion) return false;
  const size_t nameLength = data[9];
  if (len - kHeadSize < nameLength) return false;
  Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(data + kHeadSize), nameLength), command);
  const size_t blockAt = kHeadSize + nameLength;
  if (len - blockAt >= 4) {
    // Only the block bytes present are offered: an L of 1000 with 200 bytes after the block length
    // reads 200.
    const size_t blockLength = std::min<size_t>(GetU32BE(data + blockAt), len - blockAt - 4);
    leading.DeserializeLeading(data + blockAt + 4, blockLength);
  }
  return true;
}

int64_t DecodeCommandFrame(const uint8_t* data, size_t len, String& command, TCommParams& params,
                           size_t maxFrameSize) {
  return Decode(data, len, command, params, maxFrameSize, false);
}

int64_t DecodeCommandFrameBorrowed(const uint8_t* data, size_t len, String& command, TCommParams& params,
                                   size_t maxFrameSize) {
  return Decode(data, len, command, params, maxFrameSize, true);
}

}  // namespace ostravix

#include "video/decoders/mxpeg_frame_parser.h"

#include <cstring>

namespace ostravix {
namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kCOM = 0xFE, kAPP13 = 0xED;

// Segments passed over as they are: frame header, Huffman and quantization tables, restart
// interval, APP0.
bool IsSkippedSegment(uint8_t marker) {
  return marker == 0xC0 || marker == 0xC4 || marker == 0xDB || marker == 0xDD || marker == 0xE0;
}

// The next FF at or after From, never the last byte (a marker needs the byte after it);
// -1 when there is none.
int32_t FindMarker(const uint8_t* Data, int32_t Len, int32_t From) {
  if (From > Len - 2) return -1;
  const void* found = std::memchr(Data + From, 0xFF, size_t(Len - 1 - From));
  return found ? int32_t(static_cast<const uint8_t*>(found) - Data) : -1;
}

// The length field of the segment whose marker is at Pos; -1 when the segment does not lie
// within the data. The field counts its own two bytes, so below 2 it is no length at all.
int32_t SegmentLength(const uint8_t* Data, int32_t Len, int32_t Pos) {
  const int32_t remaining = Len - Pos;
  if (Data[Pos] != 0xFF || remaining <= 3) return -1;
  const int32_t length = (int32_t{Data[Pos + 2]} << 8) | Data[Pos + 3];
  if (length < 2 || length > remaining - 2) return -1;
  return length;
}

// The position after the first FF D9 at or after From; -1 when there is none.
int32_t FindEndOfImage(const uint8_t* Data, int32_t Len, int32_t From) {
  for (int32_t at = FindMarker(Data, Len, From); at >= 0; at = FindMarker(Data, Len, at + 1)) {
    if (Data[at + 1] == kEOI) return at + 2;
  }
  return -1;
}

void ReadFrameType(const uint8_t* Data, int32_t Len, int32_t Pos, TMxPEGSimpleFrameData& Parsed) {
  if (Len - Pos <= 10) return;
  const uint8_t* text = Data + Pos + 4;
  if (std::memcmp(text, "#:M1IMG", 7) == 0) {
    Parsed.FrameType = 500;
  } else if (std::memcmp(text, "MXM", 3) == 0) {
    Parsed.FrameType = 501;
  }
}

}  // namespace

bool TMxPEGSimpleFrameParser::ParseFrame(const uint8_t* Data, int32_t Len, TMxPEGSimpleFrameData& Parsed) {
  if (Data == nullptr || Len < 2) return false;
  Parsed = TMxPEGSimpleFrameData();
  int32_t pos = 0, soi = -1;
  bool result = false;
  while (pos < Len) {
    pos = FindMarker(Data, Len, pos);
    if (pos < 0) break;
    const uint8_t marker = Data[pos + 1];
    if (marker == kSOI) {
      soi = pos;
      pos += 2;
      continue;
    }
    if (!IsSkippedSegment(marker) && marker != kCOM && marker != kAPP13 && marker != kSOS) {
      result = false;
      break;
    }
    const int32_t length = SegmentLength(Data, Len, pos);
    if (length < 0) break;
    if (marker == kCOM) ReadFrameType(Data, Len, pos, Parsed);
    if (marker == kAPP13) {
      Parsed.AudioData = Data + pos + 4;
      Parsed.AudioLen = length - 2;
    }
    pos += length + 2;
    if (marker == kSOS) {
      const int32_t end = FindEndOfImage(Data, Len, pos);
      if (end < 0 || soi < 0 || end <= soi || Parsed.FrameType == 0) break;
      Parsed.FrameData = Data + soi;
      Parsed.FrameLen = end - soi;
      result = true;
      pos = end;
    }
  }
  return result;
}

}  // namespace ostravix

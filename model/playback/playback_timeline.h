// The recording timeline of a playback session: items, and the block they travel in.
//
// Timeline block (optionally zlib-compressed as a whole):
//   Integer "CO" = the number of positions | per recording at position p (from 0):
//   Bytes "REC<p+1>" = Integer "TP" (1) | Integer "MK" (TMediaKind ordinal) |
//   Integer "FT" (frame type) | DateTime "ST" | DateTime "ET"
// A position holding anything other than a recording (or nothing) writes no entry but
// uses up its number, so the reader finds that position empty.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/common_types.h"

namespace ostravix {

// Base of a timeline item; carries nothing.
class TPlaybackTimelineData {
public:
  virtual ~TPlaybackTimelineData() = default;
  // Does nothing in the base.
  virtual void Assign(const TPlaybackTimelineData& data);
};

// One recorded stretch.
class TPlaybackTimelineRecordingData : public TPlaybackTimelineData {
public:
  // Copies the four fields from another recording; any other class raises Exception
  // "Unsupported data class".
  void Assign(const TPlaybackTimelineData& data) override;

  TMediaKind MediaKind = mkVideo;
  int32_t FrameType = 0;  // a video frame type code
  TDateTime StartTime;
  TDateTime EndTime;
};

// The array owns its items; an empty position is nullptr.
using TPlaybackTimelineDataList = std::vector<std::unique_ptr<TPlaybackTimelineData>>;

// The block of data (see the top of this file), compressed when compress.
TBytes EncodeTimelineDataList(const TPlaybackTimelineDataList& data, bool compress);

// Frees what data held and fills it from bytes, inflated first when decompress; bytes that
// do not inflate or parse read as an empty block. "CO" (absent: 0) below 0 or above the
// number of parameters in the block answers False with data empty. Otherwise data takes
// "CO" positions, and a position whose entry is missing, damaged, mistyped or not a
// recording ("TP" other than 1) stays empty; True only when every position decoded.
bool DecodeTimelineDataList(std::span<const uint8_t> bytes, TPlaybackTimelineDataList& data, bool decompress);

}  // namespace ostravix

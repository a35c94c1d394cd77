/*
 * Maps a frame type code to its compression and key-frame status. The JPEG codes are checked
 * first, then the code is looked up in a table of contiguous families. A code outside both is
 * vcNone and not a key frame.
 */
#include "core/serialization/video_frame.h"

#include <algorithm>

namespace ostravix {

namespace {

struct FrameFamily {
  uint16_t First, Last;  // the first code is the family's intra frame
  TVideoCompressionType Compression;
};

// Ranges are inclusive and do not overlap, so the first match of the linear search is the only
// one. For example, 301 falls in H.264's 300 to 302, and since it is not First, it is not a key
// frame.
constexpr FrameFamily kFamilies[] = {
    {100, 103, vcMPEG4}, {200, 205, vcH263}, {300, 302, vcH264}, {400, 402, vcH265}, {500, 501, vcMxPEG},
};

bool IsJpegType(uint16_t frameType) { return frameType == 1 || frameType == 10 || frameType == 11; }

const FrameFamily* FamilyOf(uint16_t frameType) {
  for (const auto& family : kFamilies) {
    if (frameType >= family.First && frameType <= family.Last) return &family;
  }
  return nullptr;
}

}  // namespace

TVideoCompressionType VideoFrameCompressionType(uint16_t frameType) {
  if (IsJpegType(frameType)) return vcJPEG;
  const FrameFamily* family = FamilyOf(frameType);
  return family ? family->Compression : vcNone;
}

bool IsKeyFrameType(uint16_t frameType) {
  if (IsJpegType(frameType)) return true;
  const FrameFamily* family = FamilyOf(frameType);
  return family && family->First == frameType;
}

bool IsFrameTypeInSet(const TVideoFrameTypeSet& set, uint16_t frameType) {
  return std::find(set.begin(), set.end(), frameType) != set.end();
}

}  // namespace ostravix

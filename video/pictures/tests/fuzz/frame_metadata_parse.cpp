// The metadata block in front of a frame comes from the sending video server: any bytes
// must give an answer within the frame and a list that matches it. One list serves every
// input, as a decoder's serves frame after frame, and must read each block as a fresh list
// does: nothing of an earlier frame's items may show through the items kept for reuse.
#include <cstdlib>

#include "video/pictures/video_frame_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  static TVideoFrameMetadataList list;
  const int32_t len = static_cast<int32_t>(size);
  const int32_t skipped = ParseVideoFrameMetadata(data, len, &list);
  if (skipped < -1 || skipped > len || (skipped > 0 && skipped < 8)) std::abort();
  if (skipped <= 0 && list.Count() != 0) std::abort();
  TVideoFrameMetadataList fresh;
  if (ParseVideoFrameMetadata(data, len, &fresh) != skipped || fresh.Count() != list.Count()) std::abort();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TVideoFrameMetadata* item = list.Items(i);
    if (item == nullptr || item->GetMetadataType() == fmNone) std::abort();
    if (item->GetMetadataType() != fresh.Items(i)->GetMetadataType()) std::abort();
    if (item->SaveToData() != fresh.Items(i)->SaveToData()) std::abort();
  }
  return 0;
}

// The metadata block in front of a frame comes from the sending video server: any bytes
// must give an answer within the frame and a list that matches it.
#include <cstdlib>

#include "video/video_frame_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  ostravix::TVideoFrameMetadataList list;
  const int32_t len = static_cast<int32_t>(size);
  const int32_t skipped = ostravix::ParseVideoFrameMetadata(data, len, &list);
  if (skipped < -1 || skipped > len || (skipped > 0 && skipped < 8)) std::abort();
  if (skipped <= 0 && list.Count() != 0) std::abort();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const ostravix::TVideoFrameMetadata* item = list.Items(i);
    if (item == nullptr || item->GetMetadataType() == ostravix::fmNone) std::abort();
    (void)item->SaveToData();
  }
  return 0;
}

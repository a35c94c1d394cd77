/*
 * Applies the post-decode filters a frame asked for; frame interlacing is the only one acted on.
 */
#include "video/pictures/video_post_processing.h"

namespace ostravix {

void TVideoPostProcessing::ApplyPostProcessing(TFastDIB& Bitmap, TVideoPostProcessingFilters Filters) {
  if (Filters.Contains(pfFrameInterlace)) FrameInterlacing.Interlace(Bitmap);
}

}  // namespace ostravix

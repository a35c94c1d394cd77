// The filters a frame's metadata asks for after a successful decode.
#pragma once

#include "core/serialization/enum_names.h"
#include "core/serialization/enum_set.h"
#include "platform/fast_dib.h"
#include "video/pictures/frame_interlacing.h"

namespace ostravix {

QRV_ENUM(TVideoPostProcessingFilter, uint8_t, pfNone, pfFrameInterlace);
using TVideoPostProcessingFilters = TSet<TVideoPostProcessingFilter>;

class TVideoPostProcessing {
public:
  // Weaves Bitmap when Filters holds pfFrameInterlace; nothing else.
  void ApplyPostProcessing(TFastDIB& Bitmap, TVideoPostProcessingFilters Filters);

private:
  TFrameInterlacing FrameInterlacing;
};

}  // namespace ostravix

/*
 * Defines the image-utility spec, Optional from version 1.2, with its process-wide accessor and
 * load test.
 */
#include "video/libraries/image_utils_library.h"

namespace ostravix {

constexpr TLibrarySpec<TImageUtilsEntries> kImageUtilsSpec{
    .FileName = "QRV32ImageUtils.dll", .Gate = TLibraryGate::Optional, .Major = 1, .MinMinor = 2};

TImageUtilsLibrary& ImageUtilsLibrary() { return ProcessBinding<kImageUtilsSpec>(); }
bool ImageUtilsLoaded() { return ImageUtilsLibrary().Loaded(); }

}  // namespace ostravix

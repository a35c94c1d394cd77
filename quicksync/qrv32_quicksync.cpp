// The exported entry points of libQRV32QuickSync.so. Everything else in the library is
// hidden, and nothing is raised across its boundary.
#include "quicksync/qrv32_quicksync.h"

#include "quicksync/quicksync_decoder.h"

using ostravix::quicksync::TQuickSyncDecoder;
using ostravix::quicksync::TQuickSyncPicture;

namespace {

// Lets a caller pass null for any output it does not want; each non-null output is written.
template <class T>
void Put(T* out, T value) {
  if (out != nullptr) *out = value;
}

}  // namespace

extern "C" {

// Any exception, such as std::bad_alloc while constructing the decoder, becomes a null handle,
// because nothing may be raised across the C boundary.
void* CreateVideoDecoder(int32_t codec) {
  try {
    return TQuickSyncDecoder::Create(codec).release();
  } catch (...) {
    return nullptr;
  }
}

void FreeVideoDecoder(void* decoder) { delete static_cast<TQuickSyncDecoder*>(decoder); }

int32_t DecodeVideoFrame(void* decoder, const void* data, int32_t length, int32_t keyFrame, int32_t* consumed,
                         uint8_t** planeY, int32_t* width, int32_t* height, int32_t* pitch, int32_t* alignedHeight) {
  if (decoder == nullptr) return QRV_QUICKSYNC_NOT_SET_UP;
  TQuickSyncPicture picture;
  int32_t status;
  try {
    status = static_cast<TQuickSyncDecoder*>(decoder)->Decode(static_cast<const uint8_t*>(data), length,
                                                              keyFrame != 0, picture);
  } catch (...) {
    // A thrown exception answers the same status as a missing handle, with every output left
    // unwritten.
    return QRV_QUICKSYNC_NOT_SET_UP;
  }
  // A drain (length 0) can also answer a picture, but Decode fills Picture only when length > 0,
  // so the outputs are written only in that case.
  if (status == QRV_QUICKSYNC_PICTURE && length > 0) {
    Put(consumed, picture.Consumed);
    Put(planeY, picture.PlaneY);
    Put(width, picture.Width);
    Put(height, picture.Height);
    Put(pitch, picture.Pitch);
    Put(alignedHeight, picture.AlignedHeight);
  }
  return status;
}

int32_t GetMajorVersion(void) { return QRV_QUICKSYNC_MAJOR_VERSION; }
int32_t GetMinorVersion(void) { return QRV_QUICKSYNC_MINOR_VERSION; }
int32_t GetBugfixVersion(void) { return QRV_QUICKSYNC_BUGFIX_VERSION; }

}  // extern "C"

/* libQRV32QuickSync.so: H.264 and H.265 decoding on Intel graphics through the Media SDK,
 * one access unit per call, into NV12 pictures in system memory. Shared by the library and
 * by the binding that loads it.
 *
 * A handle is used by one thread at a time; different handles are independent sessions.
 * Handles and output pointers are pointer-sized, everything else int32_t; key-frame flags
 * are Booleans (non-zero true). Nothing is raised across the library boundary: every
 * failure is a status.
 *
 * Code that loads the library by name defines QRV_QUICKSYNC_BINDING before including this:
 * it gets the constants and entry point types without the prototypes, whose names
 * (CreateVideoDecoder, GetMajorVersion, ...) other libraries of the product line export
 * with other signatures. */
#ifndef OSTRAVIX_QUICKSYNC_QRV32_QUICKSYNC_H
#define OSTRAVIX_QUICKSYNC_QRV32_QUICKSYNC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_QUICKSYNC_API __attribute__((visibility("default")))

#define QRV_QUICKSYNC_LIBRARY "libQRV32QuickSync.so"
#define QRV_QUICKSYNC_MAJOR_VERSION 1
#define QRV_QUICKSYNC_MINOR_VERSION 1
#define QRV_QUICKSYNC_BUGFIX_VERSION 0

/* CreateVideoDecoder codecs. */
#define QRV_QUICKSYNC_CODEC_H264 0
#define QRV_QUICKSYNC_CODEC_H265 1

/* DecodeVideoFrame statuses. */
enum {
  QRV_QUICKSYNC_PICTURE = 0,     /* a picture is ready */
  QRV_QUICKSYNC_NOT_SET_UP = 1,  /* no handle, no session, or the decoder could not be set up */
  QRV_QUICKSYNC_MORE_DATA = 2,   /* the data completes no picture yet */
  QRV_QUICKSYNC_FAILED = 3,      /* decoding failed, no free surface, or the device did not answer */
  QRV_QUICKSYNC_UNSUPPORTED = 4  /* the stream (or its size) is not supported */
};

/* The largest stream a decoder takes: per side, and in all. A stream header announcing
 * more answers QRV_QUICKSYNC_UNSUPPORTED before anything is allocated. */
#define QRV_QUICKSYNC_MAX_DIMENSION 16384
#define QRV_QUICKSYNC_MAX_PIXELS (8192 * 8192)

#ifndef QRV_QUICKSYNC_BINDING

/* A new decoder handle with its own hardware session, or null when no session opens (no
 * Intel GPU) or the codec is neither of the two above. Nothing is left allocated then. */
QRV_QUICKSYNC_API void* CreateVideoDecoder(int32_t codec);

/* Closes the decoder, its plug-in and its session and frees the handle; null is ignored. */
QRV_QUICKSYNC_API void FreeVideoDecoder(void* decoder);

/* Decodes one access unit (data[0..length), starting at a start code); length 0 drains.
 * The first frame, and every key frame announcing another size, sets the decoder up.
 * On QRV_QUICKSYNC_PICTURE with length > 0 the outputs are written: consumed bytes, the Y
 * plane of the NV12 picture (width x height visible pixels, pitch bytes a row; the
 * interleaved CbCr plane follows at planeY + pitch * alignedHeight). The picture belongs to
 * the library and stays valid until the next call on the handle. On any other status
 * nothing is written. */
QRV_QUICKSYNC_API int32_t DecodeVideoFrame(void* decoder, const void* data, int32_t length, int32_t keyFrame,
                                           int32_t* consumed, uint8_t** planeY, int32_t* width, int32_t* height,
                                           int32_t* pitch, int32_t* alignedHeight);

QRV_QUICKSYNC_API int32_t GetMajorVersion(void);
QRV_QUICKSYNC_API int32_t GetMinorVersion(void);
QRV_QUICKSYNC_API int32_t GetBugfixVersion(void);

#endif

/* Entry point types, for binding by name. */
typedef void* (*TQuickSyncCreateVideoDecoder)(int32_t codec);
typedef void (*TQuickSyncFreeVideoDecoder)(void* decoder);
typedef int32_t (*TQuickSyncDecodeVideoFrame)(void* decoder, const void* data, int32_t length, int32_t keyFrame,
                                              int32_t* consumed, uint8_t** planeY, int32_t* width, int32_t* height,
                                              int32_t* pitch, int32_t* alignedHeight);

#ifdef __cplusplus
}
#endif

#endif

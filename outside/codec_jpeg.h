/* libQRV32CodecJPEG.so: JPEG decoding and encoding of 24-bit BGR pictures over
 * libjpeg-turbo. Shared by the library and by the code that loads it.
 *
 * Pictures are 24-bit B, G, R pixels, top row first, each row padded to a multiple of 4
 * bytes (row length = (width * 3 + 3) & ~3). Booleans are int32_t: 1 true, 0 false.
 *
 * A handle is used by one thread at a time; different handles may be used in parallel.
 * No entry point ever ends the process: corrupt data, a picture larger than
 * QRV_JPEG_MAX_DIMENSION on a side or QRV_JPEG_MAX_PIXELS in all, a length of 0 or less and
 * null pointers are answered with 0. */
#ifndef OSTRAVIX_OUTSIDE_CODEC_JPEG_H
#define OSTRAVIX_OUTSIDE_CODEC_JPEG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_CODEC_JPEG_LIBRARY "libQRV32CodecJPEG.so"
#define QRV_CODEC_JPEG_MAJOR_VERSION 1
#define QRV_CODEC_JPEG_MINOR_VERSION 1
#define QRV_CODEC_JPEG_BUGFIX_VERSION 0

#define QRV_JPEG_MAX_DIMENSION 16384
#define QRV_JPEG_MAX_PIXELS (8192 * 8192)

/* The only source format of JPEGEncode: 24-bit BGR as described above. */
#define QRV_JPEG_FORMAT_BGR24 1

/* A new decoder handle, or null when out of memory. */
void* JPEGCreateDecoder(void);
void JPEGFreeDecoder(void* decoder);

/* Reads the header of the JPEG in data[0..length) and gives its width and height. The
 * decoder remembers the size for the next JPEGDecode. */
int32_t JPEGRead(void* decoder, const void* data, int32_t length, int32_t* width, int32_t* height);

/* Since 1.1. As JPEGRead, but the next JPEGDecode writes the picture at 1/scale of its size
 * (scale 1, 2, 4 or 8: libjpeg's DCT scaling, far cheaper than a full decode), and width
 * and height are that scaled size: each side divided by scale, rounded up. Any other scale
 * is answered with 0. The size caps apply to the picture's own size. JPEGRead is
 * JPEGReadScaled with scale 1. */
int32_t JPEGReadScaled(void* decoder, const void* data, int32_t length, int32_t scale, int32_t* width,
                       int32_t* height);

/* Decodes the whole picture into pixels (width x height as the last JPEGRead or
 * JPEGReadScaled on this handle gave them, rows padded as above). Greyscale JPEGs come out
 * as 24-bit grey. Refuses, writing nothing, a picture whose size differs from that read.
 * Answers 0 when entropy data is missing or damaged, so a truncated picture is not passed
 * off as whole: the decode stops at the first lost data, and the rows written by then are
 * left as they are. */
int32_t JPEGDecode(void* decoder, const void* data, int32_t length, void* pixels);

/* A new encoder handle, or null when out of memory. */
void* JPEGCreateEncoder(void);
void JPEGFreeEncoder(void* encoder);

/* Encodes width x height pixels of `format` (QRV_JPEG_FORMAT_BGR24) at quality 1..100
 * (out-of-range values are clamped) into dest. On entry *size is dest's capacity; on
 * success it is the JPEG's length. Fails when the JPEG does not fit. */
int32_t JPEGEncode(void* encoder, const void* pixels, int32_t width, int32_t height, int32_t format, int32_t quality,
                   void* dest, int32_t* size);

int32_t GetMajorVersion(void);
int32_t GetMinorVersion(void);
int32_t GetBugfixVersion(void);

/* Entry point types, for binding by name. */
typedef void* (*TJPEGCreateDecoder)(void);
typedef void (*TJPEGFreeDecoder)(void*);
typedef int32_t (*TJPEGRead)(void*, const void*, int32_t, int32_t*, int32_t*);
typedef int32_t (*TJPEGReadScaled)(void*, const void*, int32_t, int32_t, int32_t*, int32_t*);
typedef int32_t (*TJPEGDecode)(void*, const void*, int32_t, void*);
typedef void* (*TJPEGCreateEncoder)(void);
typedef void (*TJPEGFreeEncoder)(void*);
typedef int32_t (*TJPEGEncode)(void*, const void*, int32_t, int32_t, int32_t, int32_t, void*, int32_t*);
typedef int32_t (*TGetVersion)(void);

#ifdef __cplusplus
}
#endif

#endif

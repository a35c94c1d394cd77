/* libQRV32ImageUtils.so: resizes of 24-bit pictures and YUV 4:2:0 to 24-bit conversions.
 * Shared by the library and by the code that loads it.
 *
 * All functions work on raw rows: a picture is a pointer to its first row in memory and a
 * row length in bytes (negative to walk upwards); the functions never reorder rows.
 * Booleans are int32_t: 1 true, 0 false. A width or height below 0, a null pointer or a
 * row length too short for the width gives 0 without touching anything; a zero-size
 * destination gives 1 with nothing written. No function reads outside the width x height
 * area of its planes (chroma planes: (width + 1) / 2 x (height + 1) / 2 samples).
 *
 * The functions keep no state and may be called from any number of threads. */
#ifndef OSTRAVIX_OUTSIDE_IMAGE_UTILS_H
#define OSTRAVIX_OUTSIDE_IMAGE_UTILS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_IMAGE_UTILS_LIBRARY "libQRV32ImageUtils.so"
#define QRV_IMAGE_UTILS_MAJOR_VERSION 1
#define QRV_IMAGE_UTILS_MINOR_VERSION 2
#define QRV_IMAGE_UTILS_BUGFIX_VERSION 0

/* Scale a 24-bit picture onto another at the destination's size, sampling at pixel
 * centres. An empty source with a non-empty destination gives 0. */
int32_t ResizeRGB24Nearest(const void* src, int32_t srcRowLength, int32_t srcWidth, int32_t srcHeight, void* dest,
                           int32_t destRowLength, int32_t destWidth, int32_t destHeight);
int32_t ResizeRGB24Linear(const void* src, int32_t srcRowLength, int32_t srcWidth, int32_t srcHeight, void* dest,
                          int32_t destRowLength, int32_t destWidth, int32_t destHeight);

/* Planar YUV 4:2:0 (planes[0] Y, [1] U = Cb, [2] V = Cr, each with its row length in
 * rowLengths[]) to 24-bit B, G, R (or R, G, B) pixels; ITU-R BT.601 studio range, integer
 * arithmetic. */
int32_t ConvertYUV420ToBGR(const uint8_t* const* planes, const int32_t* rowLengths, void* dest, int32_t destRowLength,
                           int32_t width, int32_t height);
int32_t ConvertYUV420ToRGB(const uint8_t* const* planes, const int32_t* rowLengths, void* dest, int32_t destRowLength,
                           int32_t width, int32_t height);

/* Semi-planar YCbCr 4:2:0 (NV12: a Y plane and one plane of interleaved Cb, Cr pairs). */
int32_t ConvertYCbCr420ToBGR(const uint8_t* y, int32_t yRowLength, const uint8_t* cbcr, int32_t cbcrRowLength,
                             void* dest, int32_t destRowLength, int32_t width, int32_t height);
int32_t ConvertYCbCr420ToRGB(const uint8_t* y, int32_t yRowLength, const uint8_t* cbcr, int32_t cbcrRowLength,
                             void* dest, int32_t destRowLength, int32_t width, int32_t height);

int32_t GetMajorVersion(void);
int32_t GetMinorVersion(void);
int32_t GetBugfixVersion(void);

/* Entry point types, for binding by name. */
typedef int32_t (*TResizeRGB24)(const void*, int32_t, int32_t, int32_t, void*, int32_t, int32_t, int32_t);
typedef int32_t (*TConvertYUV420)(const uint8_t* const*, const int32_t*, void*, int32_t, int32_t, int32_t);
typedef int32_t (*TConvertYCbCr420)(const uint8_t*, int32_t, const uint8_t*, int32_t, void*, int32_t, int32_t, int32_t);
typedef int32_t (*TGetVersion)(void);

#ifdef __cplusplus
}
#endif

#endif

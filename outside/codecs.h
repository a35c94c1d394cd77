/* libQRV32Codecs.so: video decoding over libavcodec (H.264, MPEG-4 Part 2, H.263, H.265).
 * Shared by the library and by the code that loads it.
 *
 * A codec takes one whole frame per DecodeVideoPacket and gives back at most one picture,
 * the next in display order. A stream that may hold B-frames has its pictures held back by
 * its reorder depth (one frame for MPEG-4, what the stream announces for H.264 and H.265):
 * its first frames give none, and after them the picture a call gives belongs to an earlier
 * frame. Pictures still held back when the codec is freed go with it. Pictures always come
 * out as three 8-bit 4:2:0 planes (Y, U, V; chroma planes (width + 1) / 2 x (height + 1) / 2
 * samples), whatever the stream's own format: other formats are converted inside the
 * library. Booleans are int32_t.
 *
 * A codec is used by one thread at a time; codecs are independent of each other. Creating
 * and freeing codecs should be serialized by the caller (libavcodec's own setup is not
 * meant to run on many threads at once). A frame stays valid until FreeAVFrame, also after
 * its codec was freed. No entry point ever ends the process or writes to stderr: damaged
 * data, null pointers and lengths of 0 or less are answered with a failure. To that end
 * the first codec made sets libavutil's log level to quiet for the whole process. */
#ifndef OSTRAVIX_OUTSIDE_CODECS_H
#define OSTRAVIX_OUTSIDE_CODECS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_CODECS_LIBRARY "libQRV32Codecs.so"
#define QRV_CODECS_MAJOR_VERSION 4
#define QRV_CODECS_MINOR_VERSION 0
#define QRV_CODECS_BUGFIX_VERSION 0

/* The largest picture a codec accepts, in pixels: a stream announcing a larger one is
 * refused before any picture memory is taken. */
#define QRV_CODECS_MAX_PIXELS (8192 * 8192)

/* Codec types. The GPU types are not served by this library: creating one answers null. */
#define QRV_CODEC_H264 0
#define QRV_CODEC_MPEG4 1
#define QRV_CODEC_H263 2
#define QRV_CODEC_H265 3
#define QRV_CODEC_H264_CUDA 4
#define QRV_CODEC_H265_CUDA 5

/* Status of a decode that took the data but has no picture to give yet: AVERROR(EAGAIN). */
#define QRV_CODECS_NEED_MORE_DATA (-11)

/* Passed by value, three 32-bit words. threads: libavcodec's decoding threads (1 or less:
 * one); the other two words serve the GPU types only. */
typedef struct TVideoDecoderOptions {
  int32_t Threads;
  int32_t HardwareFlag;
  int32_t GPUIndex;
} TVideoDecoderOptions;

/* The entry points' names are common ones (QRV32QuickSync has a CreateVideoDecoder of its
 * own), so they are declared only where QRV_CODECS_DECLARE_ENTRY_POINTS is defined: in the
 * library and in code that links it directly. Code that binds them by name needs only the
 * types at the end. */
#ifdef QRV_CODECS_DECLARE_ENTRY_POINTS

/* A new codec of the type, or null for a type this library does not serve or when
 * libavcodec cannot open it. */
void* CreateVideoDecoder(int32_t codecType, TVideoDecoderOptions options);

/* Decodes the frame in data[0..length). Answers the next picture in display order that is
 * due, or null; should one frame complete several, the newest of them. *gotFrame tells the
 * same, *width and *height give the picture's size, *status is 0 with a picture,
 * QRV_CODECS_NEED_MORE_DATA when none is due (the frame is taken), or another negative
 * number (libavcodec's error code) when the data was refused. A codec recovers from a
 * refused frame at the next key frame. Null out pointers are skipped. */
void* DecodeVideoPacket(void* codec, const void* data, int32_t length, int32_t* width, int32_t* height,
                        int32_t* gotFrame, int32_t* status);

/* Plane 0, 1 or 2 of a picture (Y, U, V) with its row length in bytes; null and 0 for
 * another plane index. */
void GetAVFrameData(void* frame, int32_t plane, uint8_t** data, int32_t* rowLength);

/* Both ignore null. */
void FreeAVFrame(void* frame);
void FreeAVCodec(void* codec);

int32_t GetMajorVersion(void);
int32_t GetMinorVersion(void);
int32_t GetBugfixVersion(void);

#endif

/* Entry point types, for binding by name. */
typedef void* (*TCodecsCreateVideoDecoder)(int32_t, TVideoDecoderOptions);
typedef void* (*TCodecsDecodeVideoPacket)(void*, const void*, int32_t, int32_t*, int32_t*, int32_t*, int32_t*);
typedef void (*TCodecsGetAVFrameData)(void*, int32_t, uint8_t**, int32_t*);
typedef void (*TCodecsFree)(void*);
typedef int32_t (*TGetVersion)(void);

#ifdef __cplusplus
}
#endif

#endif

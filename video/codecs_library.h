// The product line's decoding library over FFmpeg, "QRV32Codecs.dll" (version 4.0 or a
// later minor), and the lock around its codec creation and release, which FFmpeg needs
// serialized across the sessions' threads.
#pragma once

#include <cstdint>
#include <mutex>

#include "video/library_binding.h"

namespace ostravix {

// The codec argument of the library. Scoped: its names repeat those of the compression
// types.
enum class TVideoCodecType : int32_t {
  vcH264 = 0,
  vcMPEG4 = 1,
  vcH263 = 2,
  vcH265 = 3,
  vcH264Cuda = 4,
  vcH265Cuda = 5,
};

// The GPU codec types.
bool IsCudaCodecType(TVideoCodecType codec);
// The layout of the library's decoded frames: 1 (a Y plane and one of interleaved CbCr)
// for the GPU types, 0 (Y, U and V planes) for the others.
int32_t GetCodecFrameFormat(TVideoCodecType codec);

// Passed by value, three 32-bit words.
struct TVideoDecoderOptions {
  int32_t Threads = 1;
  int32_t HardwareFlag = 0;
  int32_t GPUIndex = 0;
};
constexpr TVideoDecoderOptions DefaultVideoDecoderOptions{};

using TCodecsCreateVideoDecoder = void* (*)(int32_t codecType, TVideoDecoderOptions options);
// Answers the decoded frame or null; status -11 means more data is needed. Booleans are
// int32_t.
using TCodecsDecodeVideoPacket = void* (*)(void* codec, const void* data, int32_t length, int32_t* width,
                                           int32_t* height, int32_t* gotFrame, int32_t* status);
using TCodecsGetAVFrameData = void (*)(void* frame, int32_t plane, uint8_t** data, int32_t* rowLength);
using TCodecsFree = void (*)(void* object);

#define QRV_CODECS_ENTRIES(X)                            \
  X(TOutsideProc, GetDataPointerCount)                   \
  X(TCodecsCreateVideoDecoder, CreateVideoDecoder)       \
  X(TCodecsDecodeVideoPacket, DecodeVideoPacket)         \
  X(TOutsideProc, CreateAudioDecoder)                    \
  X(TOutsideProc, DecodeAudioPacket)                     \
  X(TOutsideProc, CreateAudioEncoder)                    \
  X(TOutsideProc, EncodeAudioPacket)                     \
  X(TCodecsGetAVFrameData, GetAVFrameData)               \
  X(TCodecsFree, FreeAVFrame)                            \
  X(TCodecsFree, FreeAVCodec)                            \
  QRV_VERSION_ENTRIES(X)

struct TCodecsEntries {
  QRV_ENTRY_LIST(QRV_CODECS_ENTRIES)
};
using TCodecsLibrary = TLibraryBinding<TCodecsEntries>;

extern const TLibrarySpec<TCodecsEntries> kCodecsSpec;

TCodecsLibrary& CodecsLibrary();
bool CodecsLoaded();

// Guards every codec creation and release of the library. Exists from process start.
std::mutex& CodecsLibraryLock();

// A new codec of the process-wide library under the lock; null when CreateVideoDecoder is
// not bound or fails.
void* CreateCodecsVideoDecoder(TVideoCodecType codec, const TVideoDecoderOptions& options);
// Frees a codec under the lock; null is ignored.
void FreeCodecsAVCodec(void* codec);

// The same over given entry points.
void* CreateCodecsVideoDecoder(const TCodecsEntries& entries, TVideoCodecType codec,
                               const TVideoDecoderOptions& options);
void FreeCodecsAVCodec(const TCodecsEntries& entries, void* codec);

}  // namespace ostravix

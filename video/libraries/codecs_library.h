// The product line's decoding library over FFmpeg, "QRV32Codecs.dll" (ours:
// outside/codecs.h; version 4.0 or a later minor), and the lock around its codec creation
// and release, which FFmpeg needs serialized across the sessions' threads. The audio entry
// points and GetDataPointerCount are bound but never called.
#pragma once

#include <cstdint>
#include <mutex>

#include "outside/codecs.h"
#include "video/libraries/library_binding.h"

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
// The library's own numbering (outside/codecs.h).
static_assert(int32_t(TVideoCodecType::vcH264) == QRV_CODEC_H264);
static_assert(int32_t(TVideoCodecType::vcMPEG4) == QRV_CODEC_MPEG4);
static_assert(int32_t(TVideoCodecType::vcH263) == QRV_CODEC_H263);
static_assert(int32_t(TVideoCodecType::vcH265) == QRV_CODEC_H265);
static_assert(int32_t(TVideoCodecType::vcH264Cuda) == QRV_CODEC_H264_CUDA);
static_assert(int32_t(TVideoCodecType::vcH265Cuda) == QRV_CODEC_H265_CUDA);

// The GPU codec types.
bool IsCudaCodecType(TVideoCodecType codec);
// The layout of the library's decoded frames: 1 (a Y plane and one of interleaved CbCr)
// for the GPU types, 0 (Y, U and V planes) for the others.
int32_t GetCodecFrameFormat(TVideoCodecType codec);

// Passed by value, three 32-bit words; the C record of the library's header.
using TVideoDecoderOptions = ::TVideoDecoderOptions;
constexpr TVideoDecoderOptions DefaultVideoDecoderOptions{.Threads = 1, .HardwareFlag = 0, .GPUIndex = 0};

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

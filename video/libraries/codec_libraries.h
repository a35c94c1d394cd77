// The product line's codec-specific decoder and encoder libraries ("QRV32CodecH263.dll",
// "QRV32CodecH264.dll", "QRV32CodecMPEG4.dll") and their common fallback decoder library
// "QRVDecoders.dll". Each is version-gated; which one serves a codec is chosen in the
// deferred initialization (video/decoders/codec_selection.h).
#pragma once

#include <cstdint>

#include "video/libraries/library_binding.h"

namespace ostravix {

// Filled by a decoder's video-parameters call: the picture size, then two words of the
// library's own; the fourth must be non-zero and is passed back to every decode call.
struct TCodecVideoParameters {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Third = 0;
  int32_t Fourth = 0;
};

// Booleans are int32_t, non-zero true.
using TCodecCreateDecoder = void* (*)();
using TCodecFreeDecoder = void (*)(void* decoder);
// 0, 2, 3: go on; 1: more data needed; anything else: failure.
using TCodecDecodeData = int32_t (*)(void* decoder, const void* data, int32_t length, void* pixels,
                                     int32_t parameterWord);
using TCodecGetVideoParameters = int32_t (*)(void* decoder, TCodecVideoParameters* parameters);
using TCodecChangeDecodingSpeed = int32_t (*)(void* decoder, int32_t speed);

using TCodecCreateEncoder = void* (*)();
using TCodecFreeEncoder = void (*)(void* encoder);
// Rate control 0: quality, 1: bitrate.
using TCodecSetGeneralEncodingParameters = int32_t (*)(void* encoder, int32_t width, int32_t height,
                                                       int32_t frameRate, int32_t rateControl, int32_t bitrate,
                                                       int32_t quality, int32_t iDistance);
// Encodes byteCount bytes of 24-bit top-down pixels. On entry *size is the room for the
// result, on return the encoded length. 0 is success.
using TCodecEncodeData = int32_t (*)(void* encoder, const void* pixels, int32_t byteCount, int32_t* size);
// Copies the encoded frame (size bytes) to dest and tells its kind (1 intra, 2 predicted).
using TCodecGetEncodedData = int32_t (*)(void* encoder, void* dest, int32_t size, int32_t* frameKind);

#define QRV_H263_DECODER_ENTRIES(X)               \
  X(TCodecCreateDecoder, H263CreateDecoder)       \
  X(TCodecFreeDecoder, H263FreeDecoder)           \
  X(TCodecDecodeData, H263DecodeData)             \
  X(TCodecGetVideoParameters, H263GetVideoParameters)
#define QRV_H264_DECODER_ENTRIES(X)                     \
  X(TCodecCreateDecoder, H264CreateDecoder)             \
  X(TCodecFreeDecoder, H264FreeDecoder)                 \
  X(TCodecDecodeData, H264DecodeData)                   \
  X(TCodecGetVideoParameters, H264GetVideoParameters)   \
  X(TCodecChangeDecodingSpeed, H264ChangeVideoDecodingSpeed)
#define QRV_MPEG4_DECODER_ENTRIES(X)              \
  X(TCodecCreateDecoder, MPEG4CreateDecoder)      \
  X(TCodecFreeDecoder, MPEG4FreeDecoder)          \
  X(TCodecDecodeData, MPEG4DecodeData)            \
  X(TCodecGetVideoParameters, MPEG4GetVideoParameters)
#define QRV_H264_ENCODER_ENTRIES(X)                                    \
  X(TCodecCreateEncoder, H264CreateEncoder)                            \
  X(TCodecFreeEncoder, H264FreeEncoder)                                \
  X(TCodecSetGeneralEncodingParameters, H264SetGeneralEncodingParameters) \
  X(TCodecEncodeData, H264EncodeData)                                  \
  X(TCodecGetEncodedData, H264GetEncodedData)
#define QRV_MPEG4_ENCODER_ENTRIES(X)                                    \
  X(TCodecCreateEncoder, MPEG4CreateEncoder)                            \
  X(TCodecFreeEncoder, MPEG4FreeEncoder)                                \
  X(TCodecSetGeneralEncodingParameters, MPEG4SetGeneralEncodingParameters) \
  X(TCodecEncodeData, MPEG4EncodeData)                                  \
  X(TCodecGetEncodedData, MPEG4GetEncodedData)

#define QRV_CODEC_H263_ENTRIES(X) QRV_H263_DECODER_ENTRIES(X) QRV_VERSION_ENTRIES(X)
#define QRV_CODEC_H264_ENTRIES(X) QRV_H264_DECODER_ENTRIES(X) QRV_H264_ENCODER_ENTRIES(X) QRV_VERSION_ENTRIES(X)
#define QRV_CODEC_MPEG4_ENTRIES(X) QRV_MPEG4_DECODER_ENTRIES(X) QRV_MPEG4_ENCODER_ENTRIES(X) QRV_VERSION_ENTRIES(X)
#define QRV_DECODERS_ENTRIES(X) \
  QRV_MPEG4_DECODER_ENTRIES(X) QRV_H263_DECODER_ENTRIES(X) QRV_H264_DECODER_ENTRIES(X) QRV_VERSION_ENTRIES(X)

struct TCodecH263Entries {
  QRV_ENTRY_LIST(QRV_CODEC_H263_ENTRIES)
};
struct TCodecH264Entries {
  QRV_ENTRY_LIST(QRV_CODEC_H264_ENTRIES)
};
struct TCodecMPEG4Entries {
  QRV_ENTRY_LIST(QRV_CODEC_MPEG4_ENTRIES)
};
struct TDecodersEntries {
  QRV_ENTRY_LIST(QRV_DECODERS_ENTRIES)
};

using TCodecH263Library = TLibraryBinding<TCodecH263Entries>;
using TCodecH264Library = TLibraryBinding<TCodecH264Entries>;
using TCodecMPEG4Library = TLibraryBinding<TCodecMPEG4Entries>;
using TDecodersLibrary = TLibraryBinding<TDecodersEntries>;

// "QRV32CodecH263.dll", version 1.0 or a later minor.
extern const TLibrarySpec<TCodecH263Entries> kCodecH263Spec;
// "QRV32CodecH264.dll", 1.1 on.
extern const TLibrarySpec<TCodecH264Entries> kCodecH264Spec;
// "QRV32CodecMPEG4.dll", 1.1 on.
extern const TLibrarySpec<TCodecMPEG4Entries> kCodecMPEG4Spec;
// "QRVDecoders.dll", 4.1 on.
extern const TLibrarySpec<TDecodersEntries> kDecodersSpec;

// The process-wide bindings.
TCodecH263Library& CodecH263Library();
TCodecH264Library& CodecH264Library();
TCodecMPEG4Library& CodecMPEG4Library();
TDecodersLibrary& DecodersLibrary();

bool CodecH263Loaded();
bool CodecH264Loaded();
bool CodecMPEG4Loaded();
bool DecodersLoaded();

}  // namespace ostravix

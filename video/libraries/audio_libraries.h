// The product line's audio libraries, bound at start-up and not called by this server:
// "QRV32SpeechCodecs.dll" (version 1.0 on) and "QRV32CodecAAC.dll" (2.0 on, loaded with
// floating-point exceptions masked).
#pragma once

#include "video/libraries/library_binding.h"

namespace ostravix {

// This is an X-macro list: each X gives a procedure type and an entry name, and the version
// entries are appended. QRV_ENTRY_LIST expands it in the entries struct below.
#define QRV_SPEECH_CODECS_ENTRIES(X)       \
  X(TOutsideProc, CreateSpeechDecoder)     \
  X(TOutsideProc, FreeSpeechDecoder)       \
  X(TOutsideProc, InitSpeechDecoder)       \
  X(TOutsideProc, SpeechDecodeData)        \
  X(TOutsideProc, CreateSpeechEncoder)     \
  X(TOutsideProc, FreeSpeechEncoder)       \
  X(TOutsideProc, InitSpeechEncoder)       \
  X(TOutsideProc, SpeechEncodeData)        \
  QRV_VERSION_ENTRIES(X)

// The AAC list follows the same pattern and alone has a procedure for the audio parameters.
#define QRV_CODEC_AAC_ENTRIES(X)          \
  X(TOutsideProc, AACCreateDecoder)       \
  X(TOutsideProc, AACFreeDecoder)         \
  X(TOutsideProc, AACInitDecoder)         \
  X(TOutsideProc, AACDecodeData)          \
  X(TOutsideProc, AACGetAudioParameters)  \
  X(TOutsideProc, AACCreateEncoder)       \
  X(TOutsideProc, AACFreeEncoder)         \
  X(TOutsideProc, AACInitEncoder)         \
  X(TOutsideProc, AACEncodeData)          \
  QRV_VERSION_ENTRIES(X)

// The binding type is templated on this entries struct, which holds the speech library's
// procedures.
struct TSpeechCodecsEntries {
  QRV_ENTRY_LIST(QRV_SPEECH_CODECS_ENTRIES)
};
struct TCodecAACEntries {
  QRV_ENTRY_LIST(QRV_CODEC_AAC_ENTRIES)
};
using TSpeechCodecsLibrary = TLibraryBinding<TSpeechCodecsEntries>;
using TCodecAACLibrary = TLibraryBinding<TCodecAACEntries>;

// These specs are defined in audio_libraries.cpp, where the accessors below build their
// process-wide bindings from them.
extern const TLibrarySpec<TSpeechCodecsEntries> kSpeechCodecsSpec;
extern const TLibrarySpec<TCodecAACEntries> kCodecAACSpec;

TSpeechCodecsLibrary& SpeechCodecsLibrary();
TCodecAACLibrary& CodecAACLibrary();

}  // namespace ostravix

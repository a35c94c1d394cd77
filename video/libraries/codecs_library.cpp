/*
 * Binds the FFmpeg-based decoding library and puts codec creation and release under one
 * process-wide mutex. Each operation has two overloads. One takes a given entry table, holds the
 * lock and calls the entry point. The other passes the process binding's Procs() to the first.
 * Packet decoding and frame calls are not wrapped here.
 */
#include "video/libraries/codecs_library.h"

namespace ostravix {

constexpr TLibrarySpec<TCodecsEntries> kCodecsSpec{
    .FileName = "QRV32Codecs.dll", .Gate = TLibraryGate::Required, .Major = 4, .MinMinor = 0};

TCodecsLibrary& CodecsLibrary() { return ProcessBinding<kCodecsSpec>(); }
bool CodecsLoaded() { return CodecsLibrary().Loaded(); }

bool IsCudaCodecType(TVideoCodecType codec) {
  return codec == TVideoCodecType::vcH264Cuda || codec == TVideoCodecType::vcH265Cuda;
}

// For example, vcH265Cuda gives 1 and vcMPEG4 gives 0.
int32_t GetCodecFrameFormat(TVideoCodecType codec) { return IsCudaCodecType(codec) ? 1 : 0; }

std::mutex& CodecsLibraryLock() {
  // Allocated once and never deleted, so the mutex is not destroyed at process exit.
  static std::mutex& lock = *new std::mutex;
  return lock;
}

void* CreateCodecsVideoDecoder(const TCodecsEntries& entries, TVideoCodecType codec,
                               const TVideoDecoderOptions& options) {
  // An unbound entry returns null without taking the lock.
  if (!entries.CreateVideoDecoder) return nullptr;
  std::lock_guard lock(CodecsLibraryLock());
  return entries.CreateVideoDecoder(static_cast<int32_t>(codec), options);
}

void FreeCodecsAVCodec(const TCodecsEntries& entries, void* codec) {
  if (!codec || !entries.FreeAVCodec) return;
  std::lock_guard lock(CodecsLibraryLock());
  entries.FreeAVCodec(codec);
}

void* CreateCodecsVideoDecoder(TVideoCodecType codec, const TVideoDecoderOptions& options) {
  return CreateCodecsVideoDecoder(CodecsLibrary().Procs(), codec, options);
}

void FreeCodecsAVCodec(void* codec) { FreeCodecsAVCodec(CodecsLibrary().Procs(), codec); }

}  // namespace ostravix

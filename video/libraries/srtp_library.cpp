/*
 * Binds the SRTP library without a gate and keeps it only when Initialized finds every entry and
 * srtp_init answers 0. Unloading calls srtp_shutdown before Free. A second load is skipped because
 * Load frees a loaded library without any shutdown.
 */
#include "video/libraries/srtp_library.h"

namespace ostravix {
namespace {

bool Initialized(const TSRTPEntries& entries) { return AllEntriesBound(entries) && entries.srtp_init() == 0; }

}  // namespace

constexpr TLibrarySpec<TSRTPEntries> kSRTPSpec{.FileName = "QRV32SRTP.dll", .Accept = Initialized};

TSRTPLibrary& SRTPLibrary() { return ProcessBinding<kSRTPSpec>(); }
bool SRTPLoaded() { return SRTPLibrary().Loaded(); }

void LoadSRTPLibrary() {
  if (!SRTPLoaded()) SRTPLibrary().Load();
}

void UnloadSRTPLibrary(TSRTPLibrary& library) {
  if (!library.Loaded()) return;
  library.Procs().srtp_shutdown();
  library.Free();
}

void UnloadSRTPLibrary() { UnloadSRTPLibrary(SRTPLibrary()); }

}  // namespace ostravix

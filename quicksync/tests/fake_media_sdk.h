// A Media SDK and a machine of our own for the decoder's tests: the eleven SDK calls the
// library makes (declared by the SDK's real headers), a VA display opener and the pause of
// a busy device. Each call answers from its script and records what it was given; sessions
// and displays are heap objects, so one left open shows as a leak under AddressSanitizer.
#pragma once

#include <mfx/mfxplugin.h>
#include <mfx/mfxvideo.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace ostravix::quicksync::test {

// The answers of one call: the queued ones in turn, then Otherwise.
struct Script {
  std::deque<mfxStatus> Answers;
  mfxStatus Otherwise = MFX_ERR_NONE;
  int Calls = 0;

  mfxStatus Next();
};

struct FakeMediaSdk {
  Script InitEx, SetHandle, PluginLoad, PluginUnload, DecodeHeader, QueryIOSurf, Init, DecodeFrame, Sync,
      DecodeClose, Close;

  // What DecodeHeader reads from any stream, and how many surfaces QueryIOSurf suggests.
  mfxFrameInfo Header{};
  mfxU16 SuggestedSurfaces = 3;
  // Every decoded surface stays locked, as pictures the decoder still refers to do.
  bool LockOutputs = false;
  // The machine: whether an Intel GPU's display opens, and the pauses taken.
  bool HasGpu = true;
  int Pauses = 0;
  uint64_t PausedMilliseconds = 0;

  // Records.
  mfxInitParam LastInit{};
  mfxExtThreadsParam LastThreads{};
  mfxU32 LastThreadsSize = 0;
  mfxHandleType HandleType{};
  mfxHDL HandedDisplay = nullptr;
  mfxPluginUID LoadedPlugin{};
  mfxU32 PluginVersion = 0;
  mfxU32 HeaderCodec = 0;
  mfxVideoParam InitParams{};
  std::vector<mfxFrameSurface1> WorkSurfaces;  // copies, as handed to DecodeFrameAsync
  bool LastInputNull = false;
  mfxU32 LastSyncWait = 0;
  int OpenSessions = 0, OpenDisplays = 0, LoadedPlugins = 0, OpenDecoders = 0;
};

// The fake's state; each test starts from a fresh one.
FakeMediaSdk& Sdk();

// A stream header of the given visible and surface sizes.
mfxFrameInfo HeaderOf(int visibleWidth, int visibleHeight, int alignedWidth, int alignedHeight);

}  // namespace ostravix::quicksync::test

/*
 * Implements the SDK entry points and the hardware functions declared by the real headers, so the
 * decoder links against them in the tests. Every call records its inputs in the single
 * FakeMediaSdk returned by Sdk() and then takes its answer from that call's Script. Only non-error
 * answers (success or a warning) open sessions, count plug-ins and decoders, or fill outputs.
 * Sessions and displays are heap objects freed on close, and the open counters move with them, so
 * a test can check that everything it opened was closed.
 */
#include "quicksync/tests/fake_media_sdk.h"

#include <cstring>

#include "quicksync/hardware.h"

namespace ostravix::quicksync::test {

// Calls also counts the calls answered by Otherwise once the queue is empty.
mfxStatus Script::Next() {
  ++Calls;
  if (Answers.empty()) return Otherwise;
  const mfxStatus answer = Answers.front();
  Answers.pop_front();
  return answer;
}

FakeMediaSdk& Sdk() {
  // The object is a function-local static that lives across tests, so the fixture resets it by
  // assigning a fresh FakeMediaSdk.
  static FakeMediaSdk sdk;
  return sdk;
}

// CropX and CropY stay zero, so the decoder reads the visible size as exactly visibleWidth ×
// visibleHeight.
mfxFrameInfo HeaderOf(int visibleWidth, int visibleHeight, int alignedWidth, int alignedHeight) {
  mfxFrameInfo info{};
  info.FourCC = MFX_FOURCC_NV12;
  info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
  info.Width = mfxU16(alignedWidth);
  info.Height = mfxU16(alignedHeight);
  info.CropW = mfxU16(visibleWidth);
  info.CropH = mfxU16(visibleHeight);
  return info;
}

namespace {

struct FakeSession {
  int id = 0;
};

}  // namespace

}  // namespace ostravix::quicksync::test

using ostravix::quicksync::test::FakeSession;
using ostravix::quicksync::test::Sdk;

namespace ostravix::quicksync {

bool OpenVaDisplay(TVaDisplay& Display) {
  if (!Sdk().HasGpu) return false;
  // Any non-null pointer makes the display open. Allocating it lets a display that is never closed
  // show up as a leak.
  Display.Display = new int(0);
  ++Sdk().OpenDisplays;
  return true;
}

void CloseVaDisplay(TVaDisplay& Display) {
  if (Display.Display == nullptr) return;
  delete static_cast<int*>(Display.Display);
  // Resetting the whole record makes a second close return at the null check.
  Display = TVaDisplay();
  --Sdk().OpenDisplays;
}

void PauseForBusyDevice(uint32_t Milliseconds) {
  ++Sdk().Pauses;
  Sdk().PausedMilliseconds += Milliseconds;
}

}  // namespace ostravix::quicksync

extern "C" {

mfxStatus MFXInitEx(mfxInitParam par, mfxSession* session) {
  Sdk().LastInit = par;
  // The threads buffer is copied only when it is the one extended buffer given, which is the shape
  // OpenSession sends.
  if (par.NumExtParam == 1 && par.ExtParam != nullptr && par.ExtParam[0]->BufferId == MFX_EXTBUFF_THREADS_PARAM) {
    Sdk().LastThreadsSize = par.ExtParam[0]->BufferSz;
    std::memcpy(&Sdk().LastThreads, par.ExtParam[0], sizeof(mfxExtThreadsParam));
  }
  const mfxStatus answer = Sdk().InitEx.Next();
  // Like the SDK, a warning still opens a session.
  if (answer >= MFX_ERR_NONE) {
    *session = reinterpret_cast<mfxSession>(new FakeSession);
    ++Sdk().OpenSessions;
  }
  return answer;
}

mfxStatus MFXClose(mfxSession session) {
  delete reinterpret_cast<FakeSession*>(session);
  // The count drops on every close, whatever the script answers.
  --Sdk().OpenSessions;
  return Sdk().Close.Next();
}

mfxStatus MFXVideoCORE_SetHandle(mfxSession, mfxHandleType type, mfxHDL hdl) {
  Sdk().HandleType = type;
  Sdk().HandedDisplay = hdl;
  return Sdk().SetHandle.Next();
}

mfxStatus MFXVideoUSER_Load(mfxSession, const mfxPluginUID* uid, mfxU32 version) {
  Sdk().LoadedPlugin = *uid;
  Sdk().PluginVersion = version;
  const mfxStatus answer = Sdk().PluginLoad.Next();
  if (answer >= MFX_ERR_NONE) ++Sdk().LoadedPlugins;
  return answer;
}

mfxStatus MFXVideoUSER_UnLoad(mfxSession, const mfxPluginUID* uid) {
  // Only an unload of the last loaded UID lowers the count.
  if (std::memcmp(uid, &Sdk().LoadedPlugin, sizeof *uid) == 0) --Sdk().LoadedPlugins;
  return Sdk().PluginUnload.Next();
}

mfxStatus MFXVideoDECODE_DecodeHeader(mfxSession, mfxBitstream* bs, mfxVideoParam* par) {
  Sdk().HeaderCodec = par->mfx.CodecId;
  const mfxStatus answer = Sdk().DecodeHeader.Next();
  // For a failed answer or a null bitstream, par keeps the fields the caller built.
  if (answer >= MFX_ERR_NONE && bs != nullptr) par->mfx.FrameInfo = Sdk().Header;
  return answer;
}

mfxStatus MFXVideoDECODE_QueryIOSurf(mfxSession, mfxVideoParam*, mfxFrameAllocRequest* request) {
  const mfxStatus answer = Sdk().QueryIOSurf.Next();
  if (answer >= MFX_ERR_NONE) {
    request->NumFrameMin = 1;
    request->NumFrameSuggested = Sdk().SuggestedSurfaces;
  }
  return answer;
}

mfxStatus MFXVideoDECODE_Init(mfxSession, mfxVideoParam* par) {
  Sdk().InitParams = *par;
  const mfxStatus answer = Sdk().Init.Next();
  if (answer >= MFX_ERR_NONE) ++Sdk().OpenDecoders;
  return answer;
}

mfxStatus MFXVideoDECODE_Close(mfxSession) {
  // The count drops without any check, so a close with no successful Init would leave it negative,
  // and TearDown would report that.
  --Sdk().OpenDecoders;
  return Sdk().DecodeClose.Next();
}

// A picture writes its call number across the first row of the work surface.
mfxStatus MFXVideoDECODE_DecodeFrameAsync(mfxSession, mfxBitstream* bs, mfxFrameSurface1* surface_work,
                                          mfxFrameSurface1** surface_out, mfxSyncPoint* syncp) {
  Sdk().LastInputNull = bs == nullptr;
  // The copy is taken before the answer is known, so failed calls also appear in WorkSurfaces.
  Sdk().WorkSurfaces.push_back(*surface_work);
  const mfxStatus answer = Sdk().DecodeFrame.Next();
  if (answer != MFX_ERR_NONE) return answer;
  if (bs != nullptr) {
    // The whole bitstream is marked as read, so the decoder reports the full frame length as
    // consumed.
    bs->DataOffset += bs->DataLength;
    bs->DataLength = 0;
  }
  // The call count (masked to a byte) fills the first Pitch bytes: a test's first decode writes 1
  // and its second writes 2.
  std::memset(surface_work->Data.Y, Sdk().DecodeFrame.Calls & 0xFF, surface_work->Data.Pitch);
  if (Sdk().LockOutputs) surface_work->Data.Locked = 1;
  *surface_out = surface_work;
  *syncp = reinterpret_cast<mfxSyncPoint>(surface_work);
  // The sync point is the surface pointer, which is never null, so the decoder's null check
  // passes.
  return answer;
}

mfxStatus MFXVideoCORE_SyncOperation(mfxSession, mfxSyncPoint, mfxU32 wait) {
  Sdk().LastSyncWait = wait;
  return Sdk().Sync.Next();
}

}  // extern "C"

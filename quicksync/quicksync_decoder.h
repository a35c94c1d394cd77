// One decoder handle of the library: a hardware session with its VA display, the decoder
// set up from the stream's first frame (or from a key frame announcing another size), and
// the pool of NV12 surfaces in system memory that the decoder writes into.
//
// States: session open, decoder not set up (after creation or a restart) -> set up (after
// a frame whose header and Init succeed) -> not set up again when a key frame announces
// other sizes (the session is reopened and the same frame sets the decoder up anew). A
// handle whose session cannot be reopened stays without one and answers
// QRV_QUICKSYNC_NOT_SET_UP until freed. One thread at a time; nothing here raises except
// std::bad_alloc out of Create.
#pragma once

#include <mfx/mfxplugin.h>
#include <mfx/mfxvideo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "quicksync/hardware.h"

namespace ostravix::quicksync {

// A decoded picture: the Y plane of an NV12 surface of the pool, valid until the next
// call on the decoder.
struct TQuickSyncPicture {
  int32_t Consumed = 0;
  uint8_t* PlaneY = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;
  int32_t AlignedHeight = 0;
};

class TQuickSyncDecoder {
public:
  // Bounds on the waits inside one decode call: the session's worker must never be held
  // for ever, since deleting a session waits for that worker.
  static constexpr int kMaxBusyWaits = 200;
  static constexpr uint32_t kBusyWaitMilliseconds = 10;
  static constexpr int kMaxRepeats = 64;
  static constexpr uint32_t kSyncWaitMilliseconds = 5000;

  // A decoder of codec 0 (H.264) or 1 (H.265) with an open session; null for another codec
  // or when no session opens, nothing being left open then.
  static std::unique_ptr<TQuickSyncDecoder> Create(int32_t Codec);
  // Closes the decoder, the plug-in, the session and the display, and frees the pool.
  ~TQuickSyncDecoder();
  TQuickSyncDecoder(const TQuickSyncDecoder&) = delete;
  TQuickSyncDecoder& operator=(const TQuickSyncDecoder&) = delete;

  // A QRV_QUICKSYNC_* status; Picture is written only for a picture with Len > 0.
  int32_t Decode(const uint8_t* Data, int32_t Len, bool KeyFrame, TQuickSyncPicture& Picture);

private:
  explicit TQuickSyncDecoder(int32_t Codec) : Codec(Codec) {}

  bool OpenSession();
  void CloseSession();
  void UnloadPlugin();
  bool HeaderAnnouncesOtherSizes(const uint8_t* Data, int32_t Len);
  int32_t SetUp(const uint8_t* Data, int32_t Len);
  int32_t AllocatePool(mfxVideoParam& Params);
  void FreePool();
  mfxFrameSurface1* FreeSurface();
  int32_t DecodeFrame(const uint8_t* Data, int32_t Len, TQuickSyncPicture& Picture);

  const int32_t Codec;
  bool SessionOpen = false;
  bool DecoderInitialised = false;
  int32_t VisibleWidth = 0;
  int32_t VisibleHeight = 0;
  int32_t AlignedWidth = 0;   // the surfaces' width and pitch
  int32_t AlignedHeight = 0;  // the surfaces' height
  mfxSession Session = nullptr;
  TVaDisplay Display;
  std::vector<uint8_t> FrameBuffer;  // every surface's pixels, zero-filled
  std::vector<mfxFrameSurface1> Surfaces;
  mfxPluginUID PluginUID{};
  bool PluginLoaded = false;
};

}  // namespace ostravix::quicksync

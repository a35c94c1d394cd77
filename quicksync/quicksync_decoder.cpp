/*
 * Implements one decoder handle over the Media SDK. Create opens a VA display and a hardware
 * session, and nothing more. The first frame reaches SetUp, which loads the HEVC plug-in when
 * needed, reads the stream header, checks the sizes against the caps, runs Init and lays out a
 * zero-filled pool of NV12 surfaces in one buffer. After that, each Decode runs DecodeFrame, which
 * takes the first unlocked surface and loops on the SDK's retry statuses within fixed bounds. A
 * key frame whose header gives other sizes makes the decoder tear the whole session down and
 * reopen it, and the same frame then sets the decoder up again. CloseSession undoes everything,
 * and both OpenSession and the destructor run it.
 */
#include "quicksync/quicksync_decoder.h"

#include <new>

#include "quicksync/qrv32_quicksync.h"

namespace ostravix::quicksync {
namespace {

// The Media SDK's own record sizes, as the library hands them over.
static_assert(sizeof(mfxExtThreadsParam) == 132);
// The surface check is made only where pointers are eight bytes, since the record's size depends
// on pointer width.
static_assert(sizeof(void*) != 8 || sizeof(mfxFrameSurface1) == 184);

// The API version requested from MFXInitEx.
constexpr mfxU16 kApiMajor = 1;
constexpr mfxU16 kApiMinor = 16;
constexpr mfxU32 kPluginVersion = 1;

// The sizes a stream header announces.
struct TStreamSizes {
  // Visible sizes come from the crop rectangle, and aligned sizes from the surface width and
  // height.
  int32_t VisibleWidth = 0;
  int32_t VisibleHeight = 0;
  int32_t AlignedWidth = 0;
  int32_t AlignedHeight = 0;

  // The defaulted comparison covers all four fields, so a change in any one of them, including a
  // moved crop, counts as other sizes.
  bool operator==(const TStreamSizes&) const = default;
};

TStreamSizes SizesOf(const mfxFrameInfo& Info) {
  // Each side is the crop extent minus its offset, computed in int32_t so that it can go negative.
  // For example, CropW 40 with CropX 8 gives 32, and CropW 40 with CropX 41 gives -1, which
  // Supported refuses.
  return {int32_t{Info.CropW} - int32_t{Info.CropX}, int32_t{Info.CropH} - int32_t{Info.CropY}, Info.Width,
          Info.Height};
}

// Within the caps, with a visible area inside the surface and even surface sides (the
// chroma plane of NV12 has half the rows): anything else cannot be laid out safely.
bool Supported(const TStreamSizes& s) {
  // The product is taken in 64 bits because it can reach 16384 × 16384. A surface of 8192 × 8194
  // passes both side caps but fails this one, since it exceeds 8192 × 8192.
  const int64_t pixels = int64_t{s.AlignedWidth} * s.AlignedHeight;
  return s.AlignedWidth > 0 && s.AlignedHeight > 0 && s.AlignedWidth <= QRV_QUICKSYNC_MAX_DIMENSION &&
         s.AlignedHeight <= QRV_QUICKSYNC_MAX_DIMENSION && pixels <= QRV_QUICKSYNC_MAX_PIXELS &&
         s.AlignedWidth % 2 == 0 && s.AlignedHeight % 2 == 0 && s.VisibleWidth > 0 && s.VisibleHeight > 0 &&
         s.VisibleWidth <= s.AlignedWidth && s.VisibleHeight <= s.AlignedHeight;
}

// One NV12 surface: the Y plane, then half as many bytes of interleaved CbCr.
uint64_t FrameSize(int32_t AlignedWidth, int32_t AlignedHeight) {
  // A 48 × 32 surface gives an area of 1536, plus 384 × 2 = 768 bytes of CbCr, for 2304 bytes (1.5
  // times the area).
  const uint64_t area = uint64_t(AlignedWidth) * uint64_t(AlignedHeight);
  return area + (area / 4) * 2;
}

// Any codec other than H.265 maps to AVC, and Create admits only the two known codecs.
mfxU32 CodecId(int32_t Codec) { return Codec == QRV_QUICKSYNC_CODEC_H265 ? MFX_CODEC_HEVC : MFX_CODEC_AVC; }

// The SDK only reads the data; its record has no const member for it.
mfxBitstream BitstreamOver(const uint8_t* Data, int32_t Len) {
  mfxBitstream bitstream{};
  bitstream.Data = const_cast<mfxU8*>(Data);
  // A negative length is treated as zero.
  bitstream.DataLength = bitstream.MaxLength = Len > 0 ? mfxU32(Len) : 0;
  // Each call hands over one whole access unit, and this flag tells the SDK so.
  bitstream.DataFlag = MFX_BITSTREAM_COMPLETE_FRAME;
  return bitstream;
}

mfxVideoParam ParamsFor(int32_t Codec) {
  mfxVideoParam params{};
  params.mfx.CodecId = CodecId(Codec);
  return params;
}

int32_t SetUpFailure(mfxStatus Status) {
  // Only MFX_ERR_UNSUPPORTED becomes the unsupported status, and every other set-up error becomes
  // not set up.
  return Status == MFX_ERR_UNSUPPORTED ? QRV_QUICKSYNC_UNSUPPORTED : QRV_QUICKSYNC_NOT_SET_UP;
}

}  // namespace

std::unique_ptr<TQuickSyncDecoder> TQuickSyncDecoder::Create(int32_t Codec) {
  // An unknown codec is refused before any session or display is opened.
  if (Codec != QRV_QUICKSYNC_CODEC_H264 && Codec != QRV_QUICKSYNC_CODEC_H265) return nullptr;
  std::unique_ptr<TQuickSyncDecoder> decoder(new TQuickSyncDecoder(Codec));
  // On failure OpenSession has already closed the display, and the unique_ptr then deletes the
  // object, whose CloseSession has nothing left to release.
  if (!decoder->OpenSession()) return nullptr;
  return decoder;
}

TQuickSyncDecoder::~TQuickSyncDecoder() { CloseSession(); }

bool TQuickSyncDecoder::OpenSession() {
  // Reopening starts from nothing: the old decoder, plug-in, session, display and pool are
  // released first.
  CloseSession();
  if (!OpenVaDisplay(Display)) return false;
  mfxExtThreadsParam threads{};
  threads.Header.BufferId = MFX_EXTBUFF_THREADS_PARAM;
  threads.Header.BufferSz = sizeof threads;
  // The session is asked to use one worker thread.
  threads.NumThread = 1;
  mfxExtBuffer* extended[] = {&threads.Header};
  mfxInitParam init{};
  init.Implementation = MFX_IMPL_HARDWARE_ANY;
  init.Version.Major = kApiMajor;
  init.Version.Minor = kApiMinor;
  init.GPUCopy = MFX_GPUCOPY_ON;
  init.ExtParam = extended;
  init.NumExtParam = 1;
  mfxSession session = nullptr;
  const mfxStatus status = MFXInitEx(init, &session);
  // A warning still opened a session, which must not be left behind.
  if (status > MFX_ERR_NONE) MFXClose(session);
  // A warning also lands here. Its session was closed just above, so OpenSession opens a session
  // only on a plain MFX_ERR_NONE.
  if (status != MFX_ERR_NONE) {
    CloseVaDisplay(Display);
    return false;
  }
  // A Linux hardware session works on the VA display it is given.
  if (MFXVideoCORE_SetHandle(session, MFX_HANDLE_VA_DISPLAY, Display.Display) != MFX_ERR_NONE) {
    MFXClose(session);
    CloseVaDisplay(Display);
    return false;
  }
  // SessionOpen is set only after every step has succeeded, so a failed reopen leaves the handle
  // without a session, and Decode then answers not set up.
  Session = session;
  SessionOpen = true;
  return true;
}

// The decoder and the plug-in are closed while their session is still open, because both calls
// take the session.
void TQuickSyncDecoder::CloseSession() {
  if (SessionOpen) {
    if (DecoderInitialised) MFXVideoDECODE_Close(Session);
    UnloadPlugin();
    MFXClose(Session);
    Session = nullptr;
  }
  // The display and the pool are released even without a session, which covers a failure partway
  // through OpenSession.
  CloseVaDisplay(Display);
  FreePool();
  SessionOpen = DecoderInitialised = false;
}

void TQuickSyncDecoder::UnloadPlugin() {
  // The flag keeps unloads paired with successful loads, so a repeated call does nothing.
  if (!PluginLoaded) return;
  MFXVideoUSER_UnLoad(Session, &PluginUID);
  PluginLoaded = false;
}

bool TQuickSyncDecoder::HeaderAnnouncesOtherSizes(const uint8_t* Data, int32_t Len) {
  mfxBitstream bitstream = BitstreamOver(Data, Len);
  mfxVideoParam params = ParamsFor(Codec);
  // A header that cannot be read counts as the same sizes, so the frame goes on to the current
  // decoder.
  if (MFXVideoDECODE_DecodeHeader(Session, &bitstream, &params) < MFX_ERR_NONE) return false;
  const TStreamSizes current{VisibleWidth, VisibleHeight, AlignedWidth, AlignedHeight};
  return SizesOf(params.mfx.FrameInfo) != current;
}

int32_t TQuickSyncDecoder::SetUp(const uint8_t* Data, int32_t Len) {
  mfxBitstream bitstream = BitstreamOver(Data, Len);
  mfxVideoParam params = ParamsFor(Codec);
  // A failed earlier SetUp may have left the plug-in loaded, so it is unloaded before being loaded
  // again. A retry therefore leaves exactly one load in place.
  UnloadPlugin();
  if (Codec == QRV_QUICKSYNC_CODEC_H265) {
    // The headers mark the plug-in interface deprecated; the 1.x API decodes HEVC through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    PluginUID = MFX_PLUGINID_HEVCD_HW;
    const mfxStatus loaded = MFXVideoUSER_Load(Session, &PluginUID, kPluginVersion);
#pragma GCC diagnostic pop
    // A failed load leaves PluginLoaded false, so nothing is unloaded for it later.
    if (loaded < MFX_ERR_NONE) return SetUpFailure(loaded);
    PluginLoaded = true;
  }
  mfxStatus status = MFXVideoDECODE_DecodeHeader(Session, &bitstream, &params);
  if (status < MFX_ERR_NONE) return SetUpFailure(status);
  const TStreamSizes sizes = SizesOf(params.mfx.FrameInfo);
  // Sizes outside the caps are refused before Init or QueryIOSurf, so neither the SDK nor the pool
  // allocates anything for them.
  if (!Supported(sizes)) return QRV_QUICKSYNC_UNSUPPORTED;
  params.IOPattern = MFX_IOPATTERN_OUT_SYSTEM_MEMORY;
  // The SDK decodes into system-memory surfaces supplied by the library, with two operations in
  // flight.
  params.AsyncDepth = 2;
  // A warning completes the set-up as success does.
  status = MFXVideoDECODE_Init(Session, &params);
  // A warning is not below MFX_ERR_NONE, so it goes on as success does.
  if (status < MFX_ERR_NONE) return SetUpFailure(status);
  // The sizes are stored before AllocatePool, because that method lays the surfaces out from these
  // fields.
  VisibleWidth = sizes.VisibleWidth;
  VisibleHeight = sizes.VisibleHeight;
  AlignedWidth = sizes.AlignedWidth;
  AlignedHeight = sizes.AlignedHeight;
  const int32_t pooled = AllocatePool(params);
  if (pooled != QRV_QUICKSYNC_PICTURE) {
    // Not set up, so the next frame's Init must find the decoder closed.
    MFXVideoDECODE_Close(Session);
    return pooled;
  }
  // The flag is set only after the pool exists. Until then every frame takes the SetUp path again.
  DecoderInitialised = true;
  return QRV_QUICKSYNC_PICTURE;
}

int32_t TQuickSyncDecoder::AllocatePool(mfxVideoParam& Params) {
  FreePool();
  mfxFrameAllocRequest request{};
  // A zero suggestion is not refused here. It leaves an empty pool, and DecodeFrame then answers
  // failed because it finds no free surface.
  if (MFXVideoDECODE_QueryIOSurf(Session, &Params, &request) < MFX_ERR_NONE) return QRV_QUICKSYNC_NOT_SET_UP;
  const size_t count = request.NumFrameSuggested;
  const uint64_t frameSize = FrameSize(AlignedWidth, AlignedHeight);
  try {
    // Every surface sits in one contiguous zero-filled block, each surface frameSize bytes after
    // the one before it.
    FrameBuffer.assign(count * frameSize, 0);
    Surfaces.assign(count, mfxFrameSurface1{});
  } catch (const std::bad_alloc&) {
    // After a failed allocation the pool is left empty, not half-built.
    FreePool();
    return QRV_QUICKSYNC_NOT_SET_UP;
  }
  for (size_t i = 0; i < count; ++i) {
    mfxFrameSurface1& surface = Surfaces[i];
    surface.Info.FourCC = MFX_FOURCC_NV12;
    surface.Info.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
    surface.Info.BitDepthLuma = surface.Info.BitDepthChroma = 8;
    surface.Info.Width = mfxU16(AlignedWidth);
    surface.Info.Height = mfxU16(AlignedHeight);
    // The pitch equals the aligned width, and the caps keep both within mfxU16.
    surface.Data.Pitch = mfxU16(AlignedWidth);
    surface.Data.Y = FrameBuffer.data() + i * frameSize;
    // The interleaved CbCr plane follows the Y plane directly, at Y + width × height.
    surface.Data.UV = surface.Data.Y + size_t(AlignedWidth) * size_t(AlignedHeight);
    // In NV12, V is the second byte of each CbCr pair.
    surface.Data.V = surface.Data.UV + 1;
  }
  return QRV_QUICKSYNC_PICTURE;
}

void TQuickSyncDecoder::FreePool() {
  // Swapping with an empty vector releases the capacity as well as the elements, which clear()
  // would keep.
  std::vector<mfxFrameSurface1>().swap(Surfaces);
  std::vector<uint8_t>().swap(FrameBuffer);
}

mfxFrameSurface1* TQuickSyncDecoder::FreeSurface() {
  for (mfxFrameSurface1& surface : Surfaces) {
    // A surface that the SDK still holds for reference or output stays locked and is skipped.
    if (surface.Data.Locked == 0) return &surface;
  }
  return nullptr;
}

int32_t TQuickSyncDecoder::Decode(const uint8_t* Data, int32_t Len, bool KeyFrame, TQuickSyncPicture& Picture) {
  // A handle that lost its session, or non-empty data given as null, is refused before the SDK
  // sees anything.
  if (!SessionOpen || (Data == nullptr && Len > 0)) return QRV_QUICKSYNC_NOT_SET_UP;
  // Only a key frame on a set-up decoder is checked for other sizes. A successful reopen clears
  // DecoderInitialised, so the same frame then goes through SetUp.
  if (DecoderInitialised && KeyFrame && HeaderAnnouncesOtherSizes(Data, Len) && !OpenSession()) {
    return QRV_QUICKSYNC_NOT_SET_UP;
  }
  if (!DecoderInitialised) {
    const int32_t status = SetUp(Data, Len);
    if (status != QRV_QUICKSYNC_PICTURE) return status;
  }
  return DecodeFrame(Data, Len, Picture);
}

int32_t TQuickSyncDecoder::DecodeFrame(const uint8_t* Data, int32_t Len, TQuickSyncPicture& Picture) {
  mfxBitstream bitstream = BitstreamOver(Data, Len);
  // When no bitstream is passed, the SDK hands back frames it still holds.
  mfxBitstream* input = Len > 0 ? &bitstream : nullptr;  // none drains the decoder
  mfxFrameSurface1* output = nullptr;
  mfxSyncPoint sync = nullptr;
  int busyWaits = 0, repeats = 0;
  for (;;) {
    mfxFrameSurface1* work = FreeSurface();
    // A fresh free surface is taken on every pass, because a retry status may have locked the
    // previous one.
    if (work == nullptr) return QRV_QUICKSYNC_FAILED;
    const mfxStatus status = MFXVideoDECODE_DecodeFrameAsync(Session, input, work, &output, &sync);
    if (status == MFX_ERR_NONE) break;
    if (status == MFX_WRN_DEVICE_BUSY) {
      // At most kMaxBusyWaits pauses are taken. The next busy answer fails the call, so a device
      // that stays busy gets kMaxBusyWaits + 1 calls.
      if (++busyWaits > kMaxBusyWaits) return QRV_QUICKSYNC_FAILED;
      PauseForBusyDevice(kBusyWaitMilliseconds);
    } else if (status == MFX_WRN_VIDEO_PARAM_CHANGED || status == MFX_ERR_MORE_SURFACE) {
      // Parameter changes and requests for more surfaces share one count, and the call fails on
      // the kMaxRepeats + 1st such answer.
      if (++repeats > kMaxRepeats) return QRV_QUICKSYNC_FAILED;
    } else {
      return status == MFX_ERR_MORE_DATA ? QRV_QUICKSYNC_MORE_DATA : QRV_QUICKSYNC_FAILED;
    }
  }
  if (output == nullptr || output->Data.Y == nullptr || sync == nullptr) return QRV_QUICKSYNC_FAILED;
  // Waits at most kSyncWaitMilliseconds for the decoded picture, and any answer other than plain
  // success fails the call.
  if (MFXVideoCORE_SyncOperation(Session, sync, kSyncWaitMilliseconds) != MFX_ERR_NONE) return QRV_QUICKSYNC_FAILED;
  if (Len > 0) {
    // The SDK advances DataOffset past the bytes it read, and that offset is the byte count
    // reported as consumed.
    Picture.Consumed = int32_t(bitstream.DataOffset);
    Picture.PlaneY = output->Data.Y;
    Picture.Width = VisibleWidth;
    Picture.Height = VisibleHeight;
    // Rows are AlignedWidth bytes apart, so the pitch equals the aligned width.
    Picture.Pitch = AlignedWidth;
    Picture.AlignedHeight = AlignedHeight;
  }
  return QRV_QUICKSYNC_PICTURE;
}

}  // namespace ostravix::quicksync

#include "server/sessions/analytics_session.h"

#include <cstring>
#include <functional>
#include <utility>

#include "video/pictures/image_helpers.h"

namespace ostravix {
namespace {

constexpr int kBilinear = 1;  // ResampleBitmap's mode

}  // namespace

TAnalyticsSession::TAnalyticsSession(TAnalyticsEngineType Engine, String Name, TWorkerThreadsScheduler* Scheduler,
                                     const void* Group)
    : TWorkerThread(Scheduler, Group),
      engineType_(Engine),
      name_(std::move(Name)),
      frameBuffer_(std::make_unique<TBuffer>()),
      workBuffer_(std::make_unique<TBuffer>()),
      engine_(CreateAnalyticsEngine(Engine)) {
  HookEngine();
}

TAnalyticsSession::~TAnalyticsSession() {
  // Execute uses the members below: no turn may run while they go.
  Terminate();
}

void TAnalyticsSession::Retire() {
  Terminate();
  // What they hold (the client's connection among it) is not touched again.
  OnReady = nullptr;
  OnInputDataResult = nullptr;
  OnObjects = nullptr;
  OnCounters = nullptr;
  OnZones = nullptr;
  OnEvent = nullptr;
  OnTurn = nullptr;
}

void TAnalyticsSession::HookEngine() {
  if (!engine_) return;
  engine_->OnReady = [this](TAnalyticsEngine*) {
    if (OnReady) OnReady(this);
  };
  engine_->OnObjects = [this](TAnalyticsEngine*, const TAnalyticsObjectsList& List) {
    if (OnObjects) OnObjects(this, List);
  };
  engine_->OnCounters = [this](TAnalyticsEngine*, const TAnalyticsCounterList& List) {
    if (OnCounters) OnCounters(this, List);
  };
  engine_->OnZones = [this](TAnalyticsEngine*, const TAnalyticsZoneList& List) {
    if (OnZones) OnZones(this, List);
  };
  engine_->OnEvent = [this](TAnalyticsEngine*, const TAnalyticsEvent& Event) {
    if (OnEvent) OnEvent(this, Event);
  };
}

TAnalyticsSessionError TAnalyticsSession::Initialize(const TAnalyticsEngineConfigurationData* Data) {
  if (!engine_) return seLibraryError;
  if (engine_->Initialized()) return seAlreadyInitialized;
  if (engine_->Initialize(Data) != aeOK) return seLibraryError;
  // The engine sees only the picture resampled to its size, so a decoder may deliver any
  // picture at least that large (a JPEG at a reduced DCT scale). No turn runs before this:
  // frames are dropped until the engine is initialized.
  if (const TAnalyticsEngineConfigurationData* configuration = engine_->Configuration()) {
    decoder_.SetMinimumPictureSize(configuration->Width, configuration->Height);
  }
  return seOK;
}

void TAnalyticsSession::InputVideoFrame(const TVideoFrame& VideoFrame) {
  if (!Initialized()) return;
  const std::span<const uint8_t> bytes = VideoFrame.Bytes();
  bool wake;
  {
    std::lock_guard lock(sessionLock_);
    // The frame road's one copy, into storage kept from frame to frame (of the frame's own
    // size when it has to grow, so a turn gives back only a buffer a large frame grew).
    frameBuffer_->Reserve(static_cast<int>(bytes.size()));
    frameBuffer_->SetSize(static_cast<int>(bytes.size()));
    if (!bytes.empty()) std::memcpy(frameBuffer_->Data(), bytes.data(), bytes.size());
    wake = SetPendingLocked(VideoFrame, 0);
  }
  if (wake) Work(0);
}

void TAnalyticsSession::InputVideoFrameBuffer(const TVideoFrame& VideoFrame, std::unique_ptr<TBuffer>& Buffer) {
  if (!Initialized()) return;
  const std::span<const uint8_t> bytes = VideoFrame.Bytes();
  const uint8_t* begin = Buffer ? Buffer->Data() : nullptr;
  const std::less_equal<const uint8_t*> notAfter;
  if (bytes.empty() || !begin || !notAfter(begin, bytes.data()) ||
      !notAfter(bytes.data() + bytes.size(), begin + Buffer->GetSize())) {
    return InputVideoFrame(VideoFrame);  // not inside the buffer: copied as usual
  }
  const size_t offset = size_t(bytes.data() - begin);
  bool wake;
  {
    std::lock_guard lock(sessionLock_);
    std::swap(frameBuffer_, Buffer);
    wake = SetPendingLocked(VideoFrame, offset);
  }
  if (wake) Work(0);
}

bool TAnalyticsSession::SetPendingLocked(const TVideoFrame& VideoFrame, size_t Offset) {
  pendingOffset_ = Offset;
  pendingLen_ = VideoFrame.Len > 0 ? VideoFrame.Len : 0;
  pendingTimestamp_ = VideoFrame.Timestamp;
  pendingFrameType_ = VideoFrame.FrameType;
  // A frame still pending has its turn asked for already: that turn takes this one, and
  // the scheduler's threads are not woken again for nothing.
  const bool wake = !framePending_;
  framePending_ = true;
  return wake;
}

void TAnalyticsSession::SetCounter(int32_t ID, uint32_t Value) {
  if (Initialized()) engine_->SetCounter(ID, Value);
}

size_t TAnalyticsSession::PendingRoom() {
  std::lock_guard lock(sessionLock_);
  return size_t(frameBuffer_->GetPhysicalSize());
}

bool TAnalyticsSession::TakePendingFrame(TVideoFrame& Frame) {
  std::lock_guard lock(sessionLock_);
  if (!framePending_) return false;
  std::swap(frameBuffer_, workBuffer_);
  framePending_ = false;
  Frame.Data = workBuffer_->Data() ? workBuffer_->Data() + pendingOffset_ : nullptr;
  Frame.Len = pendingLen_;
  Frame.Timestamp = pendingTimestamp_;
  Frame.FrameType = pendingFrameType_;
  return true;
}

void TAnalyticsSession::Execute() {
  TVideoFrame frame;
  if (!TakePendingFrame(frame)) return;
  // Whichever way ProcessFrame leaves, a large frame's buffer goes once it is done.
  struct TWorkDone {
    TBuffer& Work;
    ~TWorkDone() {
      Work.SetSize(0);
      Work.ShrinkAbove(kMaxKeptFrameBuffer);
    }
  } done{*workBuffer_};
  // Ends the turn for the receiver whichever way ProcessFrame leaves.
  struct TTurnBracket {
    TAnalyticsSession& Session;
    explicit TTurnBracket(TAnalyticsSession& S) : Session(S) {
      if (Session.OnTurn) Session.OnTurn(&Session, true);
    }
    ~TTurnBracket() {
      try {
        if (Session.OnTurn) Session.OnTurn(&Session, false);
      } catch (...) {
        // A receiver that fails to send loses this turn's reports, as a failed send would.
      }
    }
  } bracket(*this);
  ProcessFrame(frame);
}

void TAnalyticsSession::ProcessFrame(const TVideoFrame& Frame) {
  TDecodeResult result;
  try {
    result = decoder_.DecodeVideoFrame(Frame, &decodedBitmap_);
  } catch (...) {
    result = drFailed;
  }
  if (result == drNotEnoughData) return Report(seOK);
  // A decoder that answers drOK without a picture has failed all the same: resizing
  // nothing would hand the engine a stale or empty picture.
  if (result != drOK || decodedBitmap_.IsEmpty()) return Report(seErrorDecoding);

  SizeInputBitmap();
  ResampleBitmap(decodedBitmap_, inputBitmap_, kBilinear);
  TAnalyticsInputData input;
  input.Bitmap = &inputBitmap_;
  // An exception from the engine leaves the frame unanswered; the scheduler thread drops it.
  const TAnalyticsEngineError answer = engine_->InputData(input);
  memory_.End();  // fed: what it holds is resident now
  switch (answer) {
    case aeOK: return Report(seOK);
    case aeLibraryError: return Report(seLibraryError);
    default: return;  // the engine's other answers go unanswered
  }
}

void TAnalyticsSession::SizeInputBitmap() {
  const TAnalyticsEngineConfigurationData* configuration = engine_->Configuration();
  const int width = configuration ? configuration->Width : 0;
  const int height = configuration ? configuration->Height : 0;
  const int decodedHeight = decodedBitmap_.Height();
  // Only a change of row order re-sizes; a new picture size is resampled into the same
  // bitmap. A size the bitmap refuses leaves it as it was (empty at first), and the resize
  // then draws nothing.
  if (decodedHeight < 0 && inputBitmap_.Height() >= 0) {
    (void)inputBitmap_.SetSize(width, -height, decodedBitmap_.BitCount());
  } else if (decodedHeight > 0 && inputBitmap_.Height() <= 0) {
    (void)inputBitmap_.SetSize(width, height, decodedBitmap_.BitCount());
  }
}

void TAnalyticsSession::Report(TAnalyticsSessionError Error) {
  if (OnInputDataResult) OnInputDataResult(this, Error);
}

}  // namespace ostravix

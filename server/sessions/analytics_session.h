// TAnalyticsSession: one named stream of frames, analysed by one engine on the session
// scheduler. The service thread puts frames in; a scheduler thread decodes the newest one,
// scales it to the engine's analysis size, hands it to the engine and reports one
// input-data result per processed frame. The engine's notifications are relayed through the
// session's handlers during the engine call, so they precede the report of their frame.
//
// Hand-over of a frame: the session lock guards only the pending frame. InputVideoFrame
// copies the bytes into the pending buffer under it (InputVideoFrameBuffer instead takes the
// caller's buffer in exchange for the pending one: no copy at all); a turn swaps the
// pending buffer with its own work buffer under it and then decodes without it. So a busy session never holds
// up the service thread, and what peers see is unchanged: a session keeps at most one
// waiting frame, the newest; a replaced frame is never answered; a frame that arrives
// during a turn runs in the next one.
//
// Buffers: a frame's buffer is kept for the next frame, unless it grew past
// kMaxKeptFrameBuffer: a turn gives such a work buffer back once its frame is done.
//
// Threads: the service thread creates the session, sets the handlers, calls Initialize,
// InputVideoFrame and SetCounter, and frees it or retires it (any thread may then free it).
// Execute runs on a scheduler thread, never on two at once. The handlers run on that
// scheduler thread. Freeing or retiring the session waits for a turn in progress and runs no
// handler afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/base/memory_budget.h"
#include "core/base/memory_share.h"
#include "core/base/types.h"
#include "core/serialization/video_frame.h"
#include "core/threading/buffer.h"
#include "core/threading/worker_threads.h"
#include "platform/fast_dib.h"
#include "server/commands/analytics_types.h"
#include "server/engines/analytics_engine.h"
#include "video/decoders/dynamic_video_decoder.h"

namespace ostravix {

class TAnalyticsSession : public TWorkerThread {
public:
  using TNotifyEvent = std::function<void(TAnalyticsSession* Sender)>;
  using TInputDataResultEvent = std::function<void(TAnalyticsSession* Sender, TAnalyticsSessionError Error)>;
  using TObjectsEvent = std::function<void(TAnalyticsSession* Sender, const TAnalyticsObjectsList& List)>;
  using TCountersEvent = std::function<void(TAnalyticsSession* Sender, const TAnalyticsCounterList& List)>;
  using TZonesEvent = std::function<void(TAnalyticsSession* Sender, const TAnalyticsZoneList& List)>;
  using TEventEvent = std::function<void(TAnalyticsSession* Sender, const TAnalyticsEvent& Event)>;
  using TTurnEvent = std::function<void(TAnalyticsSession* Sender, bool Begins)>;

  // The engine comes from the engine factory; a type it has no engine for leaves the
  // session without one, which then acts as an engine whose library is absent. Raises
  // ESchedulerNotSupplied for a null scheduler. Group: the scheduler group whose turns the
  // session shares (its manager's, so that a client's sessions take turns with other
  // clients' as one); null gives it turns of its own.
  TAnalyticsSession(TAnalyticsEngineType Engine, String Name, TWorkerThreadsScheduler* Scheduler,
                    const void* Group = nullptr);
  ~TAnalyticsSession() override;

  // seAlreadyInitialized when the engine already is; seOK when the engine's Initialize
  // answers aeOK, seLibraryError for any other answer or without an engine. What the
  // engine raises (a configuration of the wrong class) reaches the caller. On seOK the
  // decoder learns the engine's size as the smallest picture the session needs.
  TAnalyticsSessionError Initialize(const TAnalyticsEngineConfigurationData* Data);

  // Copies the frame's bytes (the caller's may go as soon as this returns) and asks for a
  // turn; a frame still waiting is replaced, unanswered. Before the engine is initialized
  // the frame is dropped, unanswered.
  void InputVideoFrame(const TVideoFrame& VideoFrame);
  // As InputVideoFrame, without the copy: VideoFrame views Buffer's content, which becomes
  // the pending buffer, and Buffer gets the buffer it replaces (never one a turn is reading),
  // for the caller to fill again. Before the engine is initialized nothing changes hands.
  void InputVideoFrameBuffer(const TVideoFrame& VideoFrame, std::unique_ptr<TBuffer>& Buffer);

  // Stops the session for good: waits for a turn in progress, and then neither a turn nor a
  // handler runs again (the handlers are let go). What remains is freeing it, on any thread.
  // Service thread.
  void Retire();

  // The engine's SetCounter once it is initialized; nothing before. Takes no session lock.
  void SetCounter(int32_t ID, uint32_t Value);

  // The bytes a frame may have and be copied in without the pending buffer growing.
  size_t PendingRoom();
  // The session's claim on the memory budget (what it will hold once fed), ended once a
  // frame of it has reached the engine, whose memory it then holds, or when it goes.
  // Service thread, before its first frame.
  void HoldMemory(TMemoryClaim Memory) { memory_ = std::move(Memory); }
  // Its claim on its client's share of the budget, held until the session is freed.
  void HoldShare(TMemoryShareClaim Share) { share_ = std::move(Share); }

  const String& Name() const { return name_; }
  TAnalyticsEngineType EngineType() const { return engineType_; }
  // Null when the factory had no engine for the type.
  TAnalyticsEngine* Engine() const { return engine_.get(); }
  bool Initialized() const { return engine_ && engine_->Initialized(); }

  // The picture handed to the engine, sized by the engine's configuration; empty until the
  // first decoded frame. For the scheduler thread (or once no turn runs).
  const TFastDIB& InputBitmap() const { return inputBitmap_; }
  // The decoder's picture of the last decoded frame, before the resize. The same thread
  // rule holds.
  const TFastDIB& DecodedBitmap() const { return decodedBitmap_; }

  // Each may be empty; set them before Initialize. Sender is this session; lists and
  // events belong to the engine and live for the call only.
  TNotifyEvent OnReady;
  TInputDataResultEvent OnInputDataResult;
  TObjectsEvent OnObjects;
  TCountersEvent OnCounters;
  TZonesEvent OnZones;
  TEventEvent OnEvent;
  // Around each turn that takes a frame, on the thread running it: Begins true before the
  // turn reports anything, false after its last report, also when the engine raises. A
  // receiver may hold what the turn reports and send it as one piece.
  TTurnEvent OnTurn;

protected:
  // One turn: takes the pending frame, decodes, resizes, runs the engine and reports.
  void Execute() override;

  // The hand-over: under the lock, swaps the pending buffer with the work buffer and
  // clears the pending flag. False when no frame was waiting; otherwise Frame views the
  // work buffer until the next call.
  bool TakePendingFrame(TVideoFrame& Frame);
  // Decodes, resizes, runs the engine and reports, on the frame taken; no lock held.
  void ProcessFrame(const TVideoFrame& Frame);

private:
  void HookEngine();
  // Sizes the input picture by the row order of the decoded one.
  void SizeInputBitmap();
  void Report(TAnalyticsSessionError Error);

  // Declared first, so they end once everything else has gone. memory_ is a turn's own
  // once set.
  TMemoryShareClaim share_;
  TMemoryClaim memory_;
  const TAnalyticsEngineType engineType_;
  const String name_;

  // Stores the pending frame's fields; the lock is held. True when no turn was asked for
  // since the last frame was taken.
  bool SetPendingLocked(const TVideoFrame& VideoFrame, size_t Offset);

  // Guards the pending buffer, the pending frame's fields and the pending flag.
  std::mutex sessionLock_;
  std::unique_ptr<TBuffer> frameBuffer_;  // the pending frame's bytes
  size_t pendingOffset_ = 0;              // where they start in it
  int32_t pendingLen_ = 0;
  double pendingTimestamp_ = -1;
  uint16_t pendingFrameType_ = 0;
  bool framePending_ = false;

  // The scheduler thread's own: never touched outside a turn.
  std::unique_ptr<TBuffer> workBuffer_;
  TDynamicVideoDecoder decoder_;
  TFastDIB decodedBitmap_;
  TFastDIB inputBitmap_;

  // Declared last, so it is freed first: its notifications call back into the session.
  std::unique_ptr<TAnalyticsEngine> engine_;
};

}  // namespace ostravix

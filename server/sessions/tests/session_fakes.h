// Stand-ins for a session's decoder and engine, driven by a script the test writes, and a
// fixture that runs sessions on a two-thread scheduler of its own.
//
// The fake decoder takes every JPEG frame type; it records each frame's bytes as text and
// answers the next scripted decode step (drOK with a 640 x 480 bottom-up picture when none
// is left). The fake engine stands as the atQuorvane engine; it fixes its analysis size at
// 320 x 240 as the real engines do, records every picture it is given and answers the next
// scripted engine step (aeOK when none is left). A step may hold the engine inside its call
// until the test releases it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/threading/worker_threads.h"
#include "platform/os_thread.h"
#include "server/sessions/analytics_sessions_manager.h"
#include "server/tests/analytics_samples.h"
#include "server/tests/scoped_engine_factory.h"
#include "video/decoders/video_decoder.h"
#include "video/tests/decoder_fakes.h"

namespace ostravix::test {

// Long enough for any machine; only a broken session waits this long.
inline constexpr std::chrono::seconds kPatience{20};

struct DecodeStep {
  TDecodeResult result = drOK;
  int width = 640;
  int height = 480;  // below 0: top-down
  bool raise = false;
};

struct EngineStep {
  TAnalyticsEngineError result = aeOK;
  bool raise = false;
  bool hold = false;     // waits inside the call until Release
  bool results = false;  // ready notice, objects, counters, zones and an event before answering
};

// A picture as the engine saw it, with the first pixel's blue byte of the middle row's
// left and right end (the fake decoder paints the right half of its pictures white).
struct SeenPicture {
  const TFastDIB* bitmap;
  int width, height, bitCount;
  int left, right;
};

// Shared by the test thread and the scheduler threads; every member under one lock.
class SessionScript {
public:
  void QueueDecode(DecodeStep step) {
    std::lock_guard lock(mutex_);
    decodeSteps_.push_back(step);
  }
  void QueueEngine(EngineStep step) {
    std::lock_guard lock(mutex_);
    engineSteps_.push_back(step);
  }

  DecodeStep TakeDecode(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    decoded_.emplace_back(bytes.begin(), bytes.end());
    log_.push_back("decode " + decoded_.back());
    changed_.notify_all();
    return Take(decodeSteps_);
  }
  EngineStep TakeEngine(const TFastDIB& picture) {
    std::lock_guard lock(mutex_);
    int left = -1, right = -1;
    if (!picture.IsEmpty()) {
      const uint8_t* row = picture.PictureRow(picture.AbsHeight() / 2);
      left = row[0];
      right = row[(picture.Width() - 1) * picture.BytesPerPixel()];
    }
    pictures_.push_back({&picture, picture.Width(), picture.Height(), picture.BitCount(), left, right});
    return Take(engineSteps_);
  }

  // The engine's side of a held step: waits until the test releases it.
  void Hold() {
    std::unique_lock lock(mutex_);
    ++holding_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return releases_ > 0; });
    --releases_;
    --holding_;
  }
  bool WaitUntilHeld() { return WaitUntilHolding(1); }
  // Until Count calls hold at once.
  bool WaitUntilHolding(int Count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return holding_ >= Count; });
  }
  // Lets one held call go (the next to hold, when none holds yet).
  void Release() {
    std::lock_guard lock(mutex_);
    ++releases_;
    changed_.notify_all();
  }

  // From now on each engine's destructor logs "engine freed on <thread>"; with holdFirst the
  // first of them then waits for Release.
  void WatchFrees(bool holdFirst) {
    std::lock_guard lock(mutex_);
    watchFrees_ = true;
    holdFree_ = holdFirst;
  }
  void EngineFreed(const std::string& thread) {
    bool hold;
    {
      std::lock_guard lock(mutex_);
      if (!watchFrees_) return;
      log_.push_back("engine freed on " + thread);
      hold = std::exchange(holdFree_, false);
      changed_.notify_all();
    }
    if (hold) Hold();
  }

  void Log(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
    if (IsReport(log_.back())) ++reports_;
    changed_.notify_all();
  }
  bool WaitForReports(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return reports_ >= count; });
  }
  bool WaitForDecodes(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return decoded_.size() >= count; });
  }

  std::vector<std::string> Logged() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // The log's reports alone.
  std::vector<std::string> Reports() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> reports;
    for (const std::string& entry : log_) {
      if (IsReport(entry)) reports.push_back(entry);
    }
    return reports;
  }
  std::vector<std::string> Decoded() const {
    std::lock_guard lock(mutex_);
    return decoded_;
  }
  std::vector<SeenPicture> Pictures() const {
    std::lock_guard lock(mutex_);
    return pictures_;
  }

private:
  static bool IsReport(const std::string& entry) { return entry.rfind("report", 0) == 0; }

  template <class Step>
  static Step Take(std::deque<Step>& steps) {
    if (steps.empty()) return Step();
    Step step = steps.front();
    steps.pop_front();
    return step;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<DecodeStep> decodeSteps_;
  std::deque<EngineStep> engineSteps_;
  std::vector<std::string> decoded_;
  std::vector<SeenPicture> pictures_;
  std::vector<std::string> log_;
  int reports_ = 0;
  int holding_ = 0;
  int releases_ = 0;
  bool watchFrees_ = false;
  bool holdFree_ = false;
};

// The script the fakes follow; set by the fixture.
inline SessionScript*& CurrentScript() {
  static SessionScript* script = nullptr;
  return script;
}

class ScriptedDecoder : public TVideoDecoder {
public:
  static bool GetDecoderActivated() { return true; }
  static TVideoFrameTypes GetSupportedFrames() {
    static constexpr uint16_t frames[] = {1, 10, 11};
    return frames;
  }
  static TVideoDecoderType GetDecoderType() { return vdJPEGNative; }

  bool IsReady() override { return true; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override {
    const DecodeStep step = CurrentScript()->TakeDecode(VideoFrame.Bytes());
    if (step.raise) throw std::runtime_error("decoder raised");
    if (step.result != drOK) return step.result;
    // A picture without pixels is what a broken decoder might hand back.
    if (step.width == 0 || step.height == 0) return Output->SetSize(0, 0, 24) ? drOK : drFailed;
    if (!SizeDecoderOutput(*Output, step.width, step.height, 24)) return drFailed;
    for (int y = 0; y < Output->AbsHeight(); ++y) {
      uint8_t* row = Output->PictureRow(y);
      std::fill(row, row + step.width / 2 * 3, uint8_t{0});
      std::fill(row + step.width / 2 * 3, row + step.width * 3, uint8_t{255});
    }
    return drOK;
  }
};

inline constexpr TVideoDecoderClass kScriptedDecoderClass = VideoDecoderClassOf<ScriptedDecoder>("ScriptedDecoder");

class ScriptedEngine : public TAnalyticsEngine {
public:
  ScriptedEngine() : TAnalyticsEngine(atQuorvane) {}
  ~ScriptedEngine() override {
    if (SessionScript* script = CurrentScript()) script->EngineFreed(GetCurrentThreadName());
  }

  using TAnalyticsEngine::DoEvent;

  TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData* Data) override {
    if (Data == nullptr) return aeNotInitialized;
    Configuration()->Assign(*Data);  // raises for another engine's configuration
    Configuration()->Width = 320;
    Configuration()->Height = 240;
    if (InitializeResult() == aeOK) SetInitialized();
    return InitializeResult();
  }

  TAnalyticsEngineError InputData(TAnalyticsInputData& Data) override {
    SessionScript& script = *CurrentScript();
    const EngineStep step = script.TakeEngine(*Data.Bitmap);
    if (step.hold) script.Hold();
    if (step.results) {
      SetStatus(kAnalyticsEngineStatusProcessing);
      DoObjects(*SampleObjects());
      DoCounters(*SampleCounters());
      DoZones(*SampleZones());
      DoEvent(SampleFaceEvent());
    }
    if (step.raise) throw std::runtime_error("engine raised");
    return step.result;
  }

  void SetCounter(int32_t ID, uint32_t Value) override {
    CurrentScript()->Log("counter " + std::to_string(ID) + "=" + std::to_string(Value));
  }

  // What the next engine's Initialize answers.
  static TAnalyticsEngineError& InitializeResult() {
    static TAnalyticsEngineError result = aeOK;
    return result;
  }
};

inline std::unique_ptr<TAnalyticsEngine> MakeScriptedEngine() { return std::make_unique<ScriptedEngine>(); }

// Sessions with the scripted decoder and engine (atVCA has no engine here) on a two-thread
// scheduler; each report is logged as "report <error>".
class SessionFixture : public testing::Test {
protected:
  SessionFixture() {
    CurrentScript() = &script;
    ScriptedEngine::InitializeResult() = aeOK;
    decoders_.Install(vdJPEGNative, &kScriptedDecoderClass);
  }
  ~SessionFixture() override {
    // Sessions first, then the threads: no scripted call runs after this.
    manager.reset();
    scheduler.reset();
    CurrentScript() = nullptr;
  }

  // A session whose reports are logged; Initialize as the connection calls it.
  TAnalyticsSession* NewSession(const String& name, TAnalyticsEngineType type = atQuorvane) {
    TAnalyticsSession* session = manager->CreateSession(name, type);
    if (session == nullptr) return nullptr;
    session->OnInputDataResult = [this](TAnalyticsSession*, TAnalyticsSessionError error) {
      script.Log("report " + std::string(EnumName(error)));
    };
    return session;
  }
  static TAnalyticsSessionError Initialize(TAnalyticsSession& session) {
    TAnalyticsEngineConfigurationDataQuorvane data;
    return session.Initialize(&data);
  }
  TAnalyticsSession* LiveSession(const String& name) {
    TAnalyticsSession* session = NewSession(name);
    EXPECT_EQ(Initialize(*session), seOK);
    return session;
  }

  // A JPEG frame whose bytes are the text.
  static void Put(TAnalyticsSession& session, const std::string& bytes) {
    TVideoFrame frame;
    frame.Data = reinterpret_cast<const uint8_t*>(bytes.data());
    frame.Len = static_cast<int32_t>(bytes.size());
    frame.FrameType = 1;
    session.InputVideoFrame(frame);
  }

  SessionScript script;

private:
  ScopedDecoderTable decoders_;
  ScopedEngineFactory quorvane_{atQuorvane, MakeScriptedEngine};
  ScopedEngineFactory vca_{atVCA, nullptr};

protected:
  std::unique_ptr<TWorkerThreadsScheduler> scheduler =
      std::make_unique<TWorkerThreadsScheduler>(2, tpNormal, "Test Sessions", false);
  std::unique_ptr<TAnalyticsSessionsManager> manager = std::make_unique<TAnalyticsSessionsManager>(scheduler.get());
};

}  // namespace ostravix::test

// What every analytics engine looks like to its session: initialization with a
// configuration, one picture per call, and five notifications through which it reports
// during that call.
//
// Threads: an engine belongs to one session. Initialize and SetCounter run on the service
// thread, InputData on a session worker (never two at once), and the notifications on the
// thread that called InputData. The lists and events handed to a notification belong to
// the engine and live for the call only. The engine is destroyed on the session reaper
// (server/sessions/session_reaper.h), after its last call but while other sessions' engines
// run Initialize and InputData: whatever engines of a kind share (a library's global
// state, a model read once) must bear being freed by one while others use it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/serialization/enum_names.h"
#include "platform/fast_dib.h"
#include "server/engines/analytics_engine_configuration.h"
#include "server/results/analytics_counters.h"
#include "server/results/analytics_events.h"
#include "server/results/analytics_objects.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

QRV_ENUM(TAnalyticsEngineError, uint8_t, aeOK, aeNotInitialized, aeAlreadyInitialized, aeInvalidBitmap,
         aeLibraryNotInitialized, aeLibraryError);

// One frame's picture for one engine call; the session keeps the bitmap.
struct TAnalyticsInputData {
  TFastDIB* Bitmap = nullptr;
};

// The engine's Status values.
inline constexpr uint8_t kAnalyticsEngineStatusNone = 0;
inline constexpr uint8_t kAnalyticsEngineStatusNotReady = 1;  // the library gives no results yet
inline constexpr uint8_t kAnalyticsEngineStatusProcessing = 2;

class TAnalyticsEngine {
public:
  using TNotifyEvent = std::function<void(TAnalyticsEngine* Sender)>;
  using TObjectsEvent = std::function<void(TAnalyticsEngine* Sender, const TAnalyticsObjectsList& List)>;
  using TCountersEvent = std::function<void(TAnalyticsEngine* Sender, const TAnalyticsCounterList& List)>;
  using TZonesEvent = std::function<void(TAnalyticsEngine* Sender, const TAnalyticsZoneList& List)>;
  using TEventEvent = std::function<void(TAnalyticsEngine* Sender, const TAnalyticsEvent& Event)>;

  // Creates the configuration object of Type (none for atNone). Each engine passes its own
  // class's EngineType: a virtual call would not reach it from this constructor.
  explicit TAnalyticsEngine(TAnalyticsEngineType Type = EngineType());
  virtual ~TAnalyticsEngine();
  TAnalyticsEngine(const TAnalyticsEngine&) = delete;
  TAnalyticsEngine& operator=(const TAnalyticsEngine&) = delete;

  // Both answer aeNotInitialized here. An engine given the configuration of another type
  // raises EInvalidConfigurationDataClass.
  virtual TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData* Data);
  virtual TAnalyticsEngineError InputData(TAnalyticsInputData& Data);
  // Does nothing here.
  virtual void SetCounter(int32_t ID, uint32_t Value);

  static constexpr TAnalyticsEngineType EngineType() { return atNone; }
  // The type given to the constructor.
  TAnalyticsEngineType GetEngineType() const { return engineType_; }

  // The engine's own configuration, of its type's class; nullptr for atNone.
  TAnalyticsEngineConfigurationData* Configuration() const { return configuration_.get(); }
  bool Initialized() const { return initialized_; }
  bool ReadyReported() const { return readyReported_; }
  uint8_t Status() const { return status_; }

  // Each may be empty. What a receiver raises is swallowed.
  TNotifyEvent OnReady;
  TObjectsEvent OnObjects;
  TCountersEvent OnCounters;
  TZonesEvent OnZones;
  TEventEvent OnEvent;

protected:
  // Call the notification, if set, with this engine as Sender.
  virtual void DoReady();
  virtual void DoObjects(const TAnalyticsObjectsList& List);
  virtual void DoCounters(const TAnalyticsCounterList& List);
  virtual void DoZones(const TAnalyticsZoneList& List);
  virtual void DoEvent(const TAnalyticsEvent& Event);

  void SetInitialized() { initialized_ = true; }
  // A change of Status to 2 gives the ready notice the first time (NotifyReadyOnce); the
  // same value again, or any later change, gives nothing.
  void SetStatus(uint8_t Value);
  // DoReady, once in the engine's life.
  void NotifyReadyOnce();

private:
  const TAnalyticsEngineType engineType_;
  std::unique_ptr<TAnalyticsEngineConfigurationData> configuration_;
  bool initialized_ = false;
  bool readyReported_ = false;
  uint8_t status_ = kAnalyticsEngineStatusNone;
};

// The engines' constructors, one per engine type; the engine modules register theirs when
// the server's modules are initialized, before any session exists.
using TAnalyticsEngineFactory = std::unique_ptr<TAnalyticsEngine> (*)();

// Sets the factory of atQuorvane or atVCA (nullptr removes it) and answers the one it
// replaces. Raises Exception("Invalid engine type") for any other type.
TAnalyticsEngineFactory RegisterAnalyticsEngine(TAnalyticsEngineType Type, TAnalyticsEngineFactory Factory);

// A new engine of the type (given as the Integer that travels); nullptr for a type without
// a registered engine, atNone and unknown values included.
std::unique_ptr<TAnalyticsEngine> CreateAnalyticsEngine(int32_t EngineType);

}  // namespace ostravix

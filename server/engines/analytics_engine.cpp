/*
 * Implements the base engine and the registry of engine factories. The constructor builds the
 * configuration of the given type. Initialize and InputData answer aeNotInitialized until a
 * derived engine overrides them. Each Do* helper calls its receiver through Notify, which skips an
 * unset one and swallows whatever it throws. SetStatus calls NotifyReadyOnce, so the ready notice
 * comes only on the first change to processing. RegisterAnalyticsEngine fills a table of factories
 * indexed by engine type, and CreateAnalyticsEngine reads from it.
 */
#include "server/engines/analytics_engine.h"

#include <array>
#include <atomic>
#include <utility>

namespace ostravix {
namespace {

// Filled at start-up and read by every session made afterwards; atomic so that a test
// swapping in a fake engine is no data race either.
std::array<std::atomic<TAnalyticsEngineFactory>, EnumCount<TAnalyticsEngineType>()> engineFactories{};

// Calls a notification, discarding whatever its receiver raises.
template <class Event, class... Args>
void Notify(const Event& event, Args&&... args) {
  // Calling an empty std::function would throw, so an unset receiver is simply skipped.
  if (!event) return;
  // catch (...) also takes throws that are not exception classes, such as an int, so a receiver
  // can never end the engine's call.
  try {
    event(std::forward<Args>(args)...);
  } catch (...) {
  }
}

}  // namespace

TAnalyticsEngine::TAnalyticsEngine(TAnalyticsEngineType Type)
    : engineType_(Type), configuration_(CreateAnalyticsEngineConfigurationData(Type)) {}

TAnalyticsEngine::~TAnalyticsEngine() = default;

TAnalyticsEngineError TAnalyticsEngine::Initialize(const TAnalyticsEngineConfigurationData*) {
  return aeNotInitialized;
}

TAnalyticsEngineError TAnalyticsEngine::InputData(TAnalyticsInputData&) { return aeNotInitialized; }

void TAnalyticsEngine::SetCounter(int32_t, uint32_t) {}

void TAnalyticsEngine::DoReady() { Notify(OnReady, this); }

void TAnalyticsEngine::DoObjects(const TAnalyticsObjectsList& List) { Notify(OnObjects, this, List); }

void TAnalyticsEngine::DoCounters(const TAnalyticsCounterList& List) { Notify(OnCounters, this, List); }

void TAnalyticsEngine::DoZones(const TAnalyticsZoneList& List) { Notify(OnZones, this, List); }

void TAnalyticsEngine::DoEvent(const TAnalyticsEvent& Event) { Notify(OnEvent, this, Event); }

void TAnalyticsEngine::SetStatus(uint8_t Value) {
  // Repeating the current value returns here and does nothing else.
  if (Value == status_) return;
  status_ = Value;
  // For statuses 2, 1, 2 both 2s are changes, but only the first gives a notice, because
  // NotifyReadyOnce has set its flag by then.
  if (Value == kAnalyticsEngineStatusProcessing) NotifyReadyOnce();
}

void TAnalyticsEngine::NotifyReadyOnce() {
  // The flag is set before DoReady, so it counts as reported even when OnReady is unset or throws.
  if (readyReported_) return;
  readyReported_ = true;
  DoReady();
}

TAnalyticsEngineFactory RegisterAnalyticsEngine(TAnalyticsEngineType Type, TAnalyticsEngineFactory Factory) {
  // atNone also has a slot in the table but is refused here, so it can never get a factory.
  if (Type != atQuorvane && Type != atVCA) throw Exception("Invalid engine type");
  // exchange returns the factory being replaced, so a caller can put it back later.
  return engineFactories[Type].exchange(Factory);
}

std::unique_ptr<TAnalyticsEngine> CreateAnalyticsEngine(int32_t EngineType) {
  // The range is checked while the value is still an int32_t, so negative values and values such
  // as 256 + atVCA are rejected before any indexing.
  if (EngineType != atQuorvane && EngineType != atVCA) return nullptr;
  const TAnalyticsEngineFactory factory = engineFactories[static_cast<size_t>(EngineType)].load();
  return factory != nullptr ? factory() : nullptr;
}

}  // namespace ostravix

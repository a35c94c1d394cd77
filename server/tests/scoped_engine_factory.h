// Stands a test's engine in as the engine of a type for a scope, restoring the one before.
#pragma once

#include "server/engines/analytics_engine.h"

namespace ostravix {

class ScopedEngineFactory {
public:
  ScopedEngineFactory(TAnalyticsEngineType type, TAnalyticsEngineFactory factory)
      : type_(type), previous_(RegisterAnalyticsEngine(type, factory)) {}
  ~ScopedEngineFactory() { RegisterAnalyticsEngine(type_, previous_); }
  ScopedEngineFactory(const ScopedEngineFactory&) = delete;
  ScopedEngineFactory& operator=(const ScopedEngineFactory&) = delete;

private:
  TAnalyticsEngineType type_;
  TAnalyticsEngineFactory previous_;
};

}  // namespace ostravix

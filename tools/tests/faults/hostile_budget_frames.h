// Create-sessions for the hostile-client tests that press on the parameter budget: the
// command the server makes of a frame, as its connection loads it, with the parameters it
// reads; and the largest create-session of plain zones that stays under the budget.
#pragma once

#include "core/protocol/command_mapping.h"
#include "core/serialization/param_budget.h"
#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {

// The command the server makes of Frame, loaded as its connection loads it; Params counts
// the parameters of its blocks, nested ones included. nullptr for a frame that does not
// decode.
inline std::unique_ptr<TCommCommand> LoadedCommand(const TBytes& Frame, TCommParams& Block, int64_t& Params) {
  // The daemon fills its command registry when it starts; this process never starts one.
  static const bool registered = [] {
    if (!CommandMapping()) RunCommandRegistrations();
    return true;
  }();
  (void)registered;
  const TParamBudget budget(int64_t(1) << 40, int64_t(1) << 40);
  String name;
  if (DecodeCommandFrameBorrowed(Frame.data(), Frame.size(), name, Block, Frame.size()) <= 0) return nullptr;
  auto command = CreateCommandFromName(name, Block);
  Params = budget.Used();
  return command;
}

// A create-session of the QRVAnalytics engine with Zones zones of Points points each.
inline TBytes PointsCreateSession(const String& Name, int Zones, int Points) {
  return CreateSessionFrame(Name, *ZonedConfiguration(Zones, Points));
}

// The largest create-session of zones of up to 4,096 points whose parameters stay under
// the budget (and whose frame under the server's frame limit); Params gives its count.
inline TBytes BudgetSizedCreateSession(const String& Name, int64_t& Params) {
  TCommParams block;
  int points = 4096;
  const auto paramsOf = [&](int Zones) {
    int64_t counted = 0;
    LoadedCommand(PointsCreateSession(Name, Zones, points), block, counted);
    return counted;
  };
  // Zones small enough that the budget holds a score of them, so the frame comes near it.
  while (points > 1 && 20 * paramsOf(1) > kFrameParamBudget) points /= 2;
  const int64_t perZone = paramsOf(2) - paramsOf(1);
  const int64_t base = paramsOf(1) - perZone;
  const size_t zoneBytes = PointsCreateSession(Name, 2, points).size() - PointsCreateSession(Name, 1, points).size();
  const int64_t byParams = (kFrameParamBudget - 1 - base) / perZone;
  const int64_t byBytes = int64_t((kDefaultMaxCommandFrameSize - (size_t(1) << 20)) / zoneBytes);
  const int zones = int(std::max<int64_t>(1, std::min(byParams, byBytes)));
  Params = base + perZone * zones;
  return PointsCreateSession(Name, zones, points);
}

}  // namespace ostravix::faults::hostile

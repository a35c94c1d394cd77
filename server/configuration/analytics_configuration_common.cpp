/*
 * Keeps a per-thread chain of open oversized-array notes, each constructor putting itself in front
 * and each destructor restoring the one it hid, and maps colour ordinals to result-zone colour
 * values.
 */
#include "server/configuration/analytics_configuration_common.h"

#include <string>

#include "server/results/analytics_zones.h"

namespace ostravix {
namespace {

thread_local TOversizedArrayNote* tOpenNote = nullptr;

}  // namespace

TOversizedArrayNote::TOversizedArrayNote() : outer_(tOpenNote) { tOpenNote = this; }

TOversizedArrayNote::~TOversizedArrayNote() { tOpenNote = outer_; }

void TOversizedArrayNote::Note(int64_t Count) {
  // Only the first refusal reaches the innermost note; later ones, or any made with no note open,
  // are dropped.
  if (tOpenNote == nullptr || !tOpenNote->excess_.empty()) return;
  tOpenNote->excess_ = "a list of " + std::to_string(Count) + " entries, more than " +
                       std::to_string(kMaxConfigurationEntries);
}

int32_t AnalyticsColorToColor(TAnalyticsColor Color) {
  switch (Color) {
    case caRed: return 255;
    case caGreen: return 32768;
    case caBlue: return 16711680;
    case caYellow: return 65535;
    case caFuchsia: return 16711935;
    case caAqua: return 16776960;
    case caOrange: return 33023;
    case caNone:
    default: return kAnalyticsNoColor;
  }
}

}  // namespace ostravix

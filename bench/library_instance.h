// One instance of libQRVAnalytics.so, through the binding the engine loads it with,
// configured as the engine configures a session: the 320 x 240 background model and one
// abandoned-object zone (points in the library's coordinates), faces off, events dropped.
// The engine's own figure needs no more than this beside it.
#pragma once

#include <cstdint>
#include <vector>

#include "server/quorvane/quorvane_library.h"

namespace ostravix::bench {

class TLibraryInstance {
public:
  // The library must be loaded (LoadAnalyticsLibrary).
  TLibraryInstance(const std::vector<TQRVPoint>& Zone, int32_t AlarmMilliseconds);
  ~TLibraryInstance();
  TLibraryInstance(const TLibraryInstance&) = delete;
  TLibraryInstance& operator=(const TLibraryInstance&) = delete;

  // One 24-bit 320 x 240 picture, rows padded to 4 bytes; the library's answer.
  int32_t Input(const void* Bits) {
    return AnalyticsLibrary().Procs().QRVAnalyticInputImage(handle_, Bits, kHeight, kWidth);
  }

  static constexpr int32_t kWidth = 320, kHeight = 240;

private:
  QRVAnalyticsHandle handle_;
};

}  // namespace ostravix::bench

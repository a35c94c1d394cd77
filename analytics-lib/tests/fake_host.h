// A detector host for testing detectors on masks of their own, and a recorder of the
// boxes that callbacks report.
#pragma once

#include <cstdint>
#include <vector>

#include "analytics-lib/detector_host.h"

namespace ostravix::analytics::testing {

class FakeHost final : public DetectorHost {
public:
  void* User() const override { return user; }
  void Relearn() override { ++relearns; }
  BlobFinder& Blobs() override { return finder_; }

  void* user = nullptr;
  int relearns = 0;

private:
  BlobFinder finder_;
};

// Left, top, right, bottom (rows from the bottom) and the zone, as a callback gave them.
struct Report {
  int32_t left, top, right, bottom, zone;
  bool operator==(const Report&) const = default;
};

// Callbacks whose user value is a std::vector<Report>.
inline void RecordZoneBox(void* user, int32_t l, int32_t t, int32_t r, int32_t b, int32_t zone) {
  static_cast<std::vector<Report>*>(user)->push_back({l, t, r, b, zone});
}
inline void RecordBox(void* user, int32_t l, int32_t t, int32_t r, int32_t b) {
  static_cast<std::vector<Report>*>(user)->push_back({l, t, r, b, 0});
}

}  // namespace ostravix::analytics::testing

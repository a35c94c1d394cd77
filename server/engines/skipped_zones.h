// The zones an engine leaves out of a session because their points cannot be scaled (a
// reference width or height of 0). A configuration may hold thousands of them, so the
// session reports them on one stderr line: how many, and the first few IDs.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/types.h"

namespace ostravix {

class TSkippedZones {
public:
  // The IDs named on the line; the rest are only counted.
  static constexpr size_t kNamedIDs = 5;

  // Engine names the engine on the line ("VCA engine").
  explicit TSkippedZones(String Engine) : engine_(std::move(Engine)) {}

  void Add(int32_t ID);
  // "<Engine>: 7 zones left out, their reference width or height is 0: IDs 1, 2, 3, 4, 5
  // and 2 more"; empty when none was left out.
  String Line() const;
  // Writes Line to stderr, when there is one, through the line throttle of the client
  // whose request is being served (ReportLine).
  void Report() const;

private:
  String engine_;
  std::vector<int32_t> named_;
  int64_t count_ = 0;
};

}  // namespace ostravix

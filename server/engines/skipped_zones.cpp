/*
 * Counts every skipped zone but keeps only the first kNamedIDs IDs, then builds a single report
 * line from the count and those IDs.
 */
#include "server/engines/skipped_zones.h"

#include "core/base/line_throttle.h"

namespace ostravix {

void TSkippedZones::Add(int32_t ID) {
  // After five IDs only the count grows, so memory stays the same even for thousands of zones.
  if (named_.size() < kNamedIDs) named_.push_back(ID);
  ++count_;
}

String TSkippedZones::Line() const {
  if (count_ == 0) return {};
  String line = engine_ + ": " + std::to_string(count_) +
                (count_ == 1 ? " zone left out, its reference width or height is 0: ID "
                             : " zones left out, their reference width or height is 0: IDs ");
  for (size_t i = 0; i < named_.size(); ++i) line += (i ? ", " : "") + std::to_string(named_[i]);
  // With 7 zones added: 5 IDs are named and 7 - 5 gives "and 2 more".
  if (count_ > int64_t(named_.size())) line += " and " + std::to_string(count_ - int64_t(named_.size())) + " more";
  return line;
}

void TSkippedZones::Report() const {
  if (count_ > 0) ReportLine("zones without a reference size", Line());
}

}  // namespace ostravix

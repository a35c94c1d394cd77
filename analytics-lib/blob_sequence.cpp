/*
 * BlobSequence keeps tracks in a vector in push order. Lookup and removal by ID act on the first
 * record with that ID, and RemoveAt ignores an out-of-range index.
 */
#include "analytics-lib/blob_sequence.h"

#include <algorithm>

namespace ostravix::analytics {

BlobTrack* BlobSequence::FindById(int32_t id) {
  auto it = std::find_if(records_.begin(), records_.end(), [id](const BlobTrack& t) { return t.ID == id; });
  return it == records_.end() ? nullptr : &*it;
}

void BlobSequence::RemoveAt(size_t index) {
  // Erasing shifts every later record down one, so indexes taken before a removal no longer point
  // to the same records.
  if (index < records_.size()) records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
}

void BlobSequence::RemoveById(int32_t id) {
  auto it = std::find_if(records_.begin(), records_.end(), [id](const BlobTrack& t) { return t.ID == id; });
  if (it != records_.end()) records_.erase(it);
}

}  // namespace ostravix::analytics

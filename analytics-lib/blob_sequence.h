// Tracked blobs of the abandoned-object tracker, kept as fixed-size records in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostravix::analytics {

// Rows count from the bottom of the picture across this interface, so the names read
// upside down: Top holds the box's lower edge (Y) and Bottom its upper edge (Y + Height).
struct BlobTrack {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t ID = 0;  // 1-based, renumbered on every run
  int32_t CornerX = 0;
  int32_t CornerY = 0;
  uint64_t Created = 0;  // milliseconds of the library's clock
  uint64_t LastSeen = 0;
};

class BlobSequence {
public:
  size_t Count() const { return records_.size(); }
  BlobTrack& GetAt(size_t index) { return records_[index]; }
  const BlobTrack& GetAt(size_t index) const { return records_[index]; }
  // The first record with that ID, or nullptr.
  BlobTrack* FindById(int32_t id);
  void RemoveAt(size_t index);
  void RemoveById(int32_t id);
  void Clear() { records_.clear(); }
  void Push(const BlobTrack& record) { records_.push_back(record); }

private:
  std::vector<BlobTrack> records_;
};

}  // namespace ostravix::analytics

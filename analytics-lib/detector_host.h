// What a detector needs of the instance that runs it.
#pragma once

#include "analytics-lib/blob_finder.h"

namespace ostravix::analytics {

class DetectorHost {
public:
  virtual ~DetectorHost() = default;
  // The caller's value, first argument of every callback.
  virtual void* User() const = 0;
  // Lets the background absorb the scene after an alarm.
  virtual void Relearn() = 0;
  // The instance's blob finder, shared by all its searches.
  virtual BlobFinder& Blobs() = 0;
};

}  // namespace ostravix::analytics

// The wall clock the VCA engine hands to the SDK: local date and time as a FILETIME
// (100-ns units since 1601-01-01), as the SDK's clock record and its picture times count.
// Tests put a clock of their own in its place, so no test waits for time to pass.
#pragma once

#include <cstdint>

#include "core/base/types.h"

namespace ostravix {

// 100-ns units between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000;
inline constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

class TVCAClock {
public:
  virtual ~TVCAClock() = default;
  // Local date and time now.
  virtual int64_t LocalFileTime() const = 0;
};

// The system's real-time clock in the local time zone. Shared; thread-safe.
const TVCAClock& SystemVCAClock();

// Whole seconds since 1970-01-01 of a FILETIME, rounded down.
int64_t FileTimeToUnixSeconds(int64_t FileTime);
// A FILETIME as a date-time (no time-zone conversion).
TDateTime FileTimeToDateTime(int64_t FileTime);
// Seconds since 1970-01-01 as a date-time (no time-zone conversion).
TDateTime UnixSecondsToDateTime(int64_t Seconds);

}  // namespace ostravix

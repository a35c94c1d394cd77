/*
 * Reads the real-time clock as a local FILETIME and converts FILETIMEs and Unix seconds to
 * date-times.
 */
#include "server/vca/vca_clock.h"

#include <ctime>

namespace ostravix {
namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as a date-time

class TSystemVCAClock final : public TVCAClock {
public:
  int64_t LocalFileTime() const override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Adding tm_gmtoff shifts the UTC seconds to local time, and nanoseconds divided by 100 give
    // 100-ns units.
    return kFileTimeUnixEpoch + (int64_t(now.tv_sec) + local.tm_gmtoff) * kFileTimeUnitsPerSecond + now.tv_nsec / 100;
  }
};

}  // namespace

const TVCAClock& SystemVCAClock() {
  static const TSystemVCAClock clock;
  return clock;
}

int64_t FileTimeToUnixSeconds(int64_t FileTime) {
  const int64_t units = FileTime - kFileTimeUnixEpoch;
  // Negative spans round toward minus infinity: units of -1 give -((1 + 9999999) / 10000000),
  // which is -1 and not 0.
  return units >= 0 ? units / kFileTimeUnitsPerSecond : -((-units + kFileTimeUnitsPerSecond - 1) / kFileTimeUnitsPerSecond);
}

TDateTime FileTimeToDateTime(int64_t FileTime) {
  // Measured from the 1970 epoch, then divided by the units in a day to give fractional days.
  return TDateTime(kUnixEpochDays + double(FileTime - kFileTimeUnixEpoch) / (86400.0 * kFileTimeUnitsPerSecond));
}

TDateTime UnixSecondsToDateTime(int64_t Seconds) { return TDateTime(kUnixEpochDays + double(Seconds) / 86400.0); }

}  // namespace ostravix

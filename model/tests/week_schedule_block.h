// Test helper: a week-schedule block written from the wire layout, the seven day texts in
// their order.
#pragma once

#include "model/tests/wire_block.h"

namespace ostravix {

inline TBytes WeekScheduleBlock(const char* mon = "", const char* tue = "", const char* wed = "",
                                const char* thu = "", const char* fri = "", const char* sat = "",
                                const char* sun = "") {
  return WireBlock()
      .String("Monday", mon)
      .String("Tuesday", tue)
      .String("Wednesday", wed)
      .String("Thursday", thu)
      .String("Friday", fri)
      .String("Saturday", sat)
      .String("Sunday", sun)
      .Build();
}

}  // namespace ostravix

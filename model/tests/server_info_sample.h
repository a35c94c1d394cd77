// Test helper: server information with no field at its default, for the health answers
// that carry it in its field-list form.
#pragma once

#include "model/server/server_info.h"

namespace ostravix {

inline TServerInfo SampleServerInfo() {
  TServerInfo info;
  info.Version = {"7.3.0.2", "31/07/2020", "Final", "Linux"};
  info.UpTime = 3600;
  info.LocalDateTime = TDateTime(44043.5);
  info.UTCDateTime = TDateTime(44043.625);
  info.ServerType = msMaster;
  info.MasterStatus = "ok";
  info.Usage = {12, 200, 3000, 8000, 2, 1, 1000, 2000};
  info.Archiving = {true, "cam"};
  info.DatabaseStatus = "none";
  return info;
}

}  // namespace ostravix

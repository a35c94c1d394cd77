// Records every processing configuration of the product family carries (plate recognition,
// analytics): the edge server a job may run on, and the frame counts of the server now
// processing it. Each family names these records after itself; the names are aliases of the
// ones here, since only field names travel (by field list).
//
// The edge server's address, port and password are data only: nothing here connects to
// them. The password travels as peers send it and is never logged.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

struct TEdgeServerData {
  QRV_RECORD(TEdgeServerData,
             QRV_F(ServerType),
             QRV_F(Version),
             QRV_F(Address),
             QRV_F(Port),
             QRV_F(UseSSL),
             QRV_F(User),
             QRV_F(Password),
             QRV_F(CameraID));
  String ServerType;
  String Version;
  String Address;
  int32_t Port = 0;
  bool UseSSL = false;
  String User;
  String Password;  // a secret
  String CameraID;
  bool operator==(const TEdgeServerData&) const = default;
};

struct TProcessingServerStatus {
  QRV_RECORD(TProcessingServerStatus,
             QRV_F(Address),
             QRV_F(LostFrames),
             QRV_F(IgnoredFrames),
             QRV_F(ProcessedFrames),
             QRV_F(ErrorFrames));
  String Address;
  int32_t LostFrames = 0;
  int32_t IgnoredFrames = 0;
  int32_t ProcessedFrames = 0;
  int32_t ErrorFrames = 0;
  bool operator==(const TProcessingServerStatus&) const = default;
};

}  // namespace ostravix

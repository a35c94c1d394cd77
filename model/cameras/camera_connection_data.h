// TCameraConnectionData: what a processing server (analytics, plate recognition) needs to
// reach a camera by itself and pull the right stream from it, with the identifiers under
// which the camera is known to the analytics and plate-recognition configurations. It
// travels as the Bytes "Data" of the two configuration commands that carry it.
//
// Its block, in writing order (53 parameters):
//   "NAM" "MDL" "FWE" String | "VPT" Integer | "ADS" String | "PRT" Integer |
//   "SSL" Boolean | "USR" "PWD" String | "FGP" Bytes | "TMO" Cardinal |
//   "TPT" Integer (ordinal) | "PFE" Bytes (the profile's field-list block) |
//   "URY" "URM" Boolean | the 34 keys of the camera's PTZ sub-record (camera_data.h) in the
//   full mode under "PTZ" ("PTZActivate" ... "PTZJoystickIrisScaleMax") |
//   "AID" String | "APT" Integer | "LPT" Integer | "LID" String
//
// Password ("PWD") travels in clear because the peers read it so; nothing here stores or
// shows it: keep it out of any log or dump. Nothing in this system connects to the camera.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "model/cameras/camera_data.h"
#include "model/cameras/camera_types.h"
#include "model/server/media_profiles.h"

namespace ostravix {

struct TCameraConnectionData {
  String Name;
  String Model;
  String Firmware;
  int32_t VideoPort = 0;
  String Address;
  int32_t Port = 0;
  bool UseSSL = false;
  String User;
  String Password;  // a secret
  TBytes Fingerprint;  // opaque, carried unchanged
  uint32_t Timeout = 0;
  TTransportType Transport = ttAuto;
  TMediaProfileData Profile;
  bool UseRelay = false;
  bool UseRelayMulticast = false;
  TCameraDataPTZ PTZ;
  String AnalyticsCameraID;
  int32_t AnalyticsProcessType = 0;  // carried, given no meaning here
  String LPRCameraID;
  int32_t LPRProcessType = 0;  // carried, given no meaning here

  bool operator==(const TCameraConnectionData&) const = default;

  // Empty bytes when building raised.
  TBytes Serialize() const;
  // Reads "NAM" "MDL" "FWE" "VPT" "ADS" "PRT" "SSL" "USR" "PWD" "FGP" "TMO" "TPT" "URY"
  // "URM", the PTZ keys, "AID" "APT" "LID" "LPT", then "PFE", each field set as its key is
  // read; bytes that do not parse read as an empty block. Texts, Booleans and Bytes are
  // optional (empty, False); the PTZ keys read as in the camera block. "VPT" "PRT" "TMO"
  // "TPT" "APT" "LPT" are required in their own types: the first one absent or of another
  // type ends the read with False, the fields before it keeping their new values and the
  // later ones their old. "TPT" keeps its low byte, unchecked. Otherwise the answer is the
  // profile's field-list read.
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix

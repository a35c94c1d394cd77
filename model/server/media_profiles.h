// Media profiles: their records, the field-string texts in which a camera's profile list and
// a video profile's settings travel inside the camera configuration, and the default list.
//
// Texts are field strings (core/field_strings.h). A profile text is
//   RES:<resolution> TXQ:<number> TQM:<number>            e.g. "4-RES:5-TXQ:45-TQM:0"
// and a profile-list text is CO:<count> followed by one item per profile, numbered from 1,
//   AC<i>:<field string of NO:<name> DE:<description> CV:<compression ordinal>
//                           PV:<profile text> AA:<1 or 0>>
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/serialization/field_list.h"
#include "core/base/types.h"
#include "core/serialization/video_frame.h"

namespace ostravix {

// A video profile's settings: a profile text as built by BuildMediaProfileString.
using TVideoProfileRawData = String;

struct TMediaProfileVideoData {
  QRV_RECORD(TMediaProfileVideoData,
             QRV_F(Compression),
             QRV_F(Profile));
  TVideoCompressionType Compression = vcNone;
  TVideoProfileRawData Profile;

  bool operator==(const TMediaProfileVideoData&) const = default;
};

struct TMediaProfileAudioData {
  QRV_RECORD(TMediaProfileAudioData,
             QRV_F(Activate));
  bool Activate = false;

  bool operator==(const TMediaProfileAudioData&) const = default;
};

// Travels by field list where a record carries one.
struct TMediaProfileData {
  QRV_RECORD(TMediaProfileData,
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Video),
             QRV_F(Audio));
  String Name;
  String Description;
  TMediaProfileVideoData Video;
  TMediaProfileAudioData Audio;

  bool operator==(const TMediaProfileData&) const = default;
};

struct TMediaProfilesList {
  std::vector<TMediaProfileData> Profiles;
};

String BuildMediaProfileString(std::string_view Resolution, int32_t TXQ, uint8_t TQM);

// With Compress, the text is sent as compressed Base64 text (UTF-8, zlib, Base64).
String EncodeMediaProfileList(std::span<const TMediaProfileData> Profiles, bool Compress);

// The two default profiles (recording, then live view) with the current default profile
// names, encoded without compression.
String BuildDefaultMediaProfilesText();

// BuildDefaultMediaProfilesText as first built: later changes of language do not change it.
// Thread-safe.
String GetDefaultMediaProfilesText();

}  // namespace ostravix

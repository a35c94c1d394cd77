// The four groups of a plate-recognition engine's settings, each its own block with its
// own keys (Booleans as Boolean parameters, type 6):
//
//   sensor:            Integer "SNT" (ordinal) | Bytes "EVT" (the event list block)
//   image:             Bytes "RSZ" (Boolean "ACT", Integer "WID", "HEI") |
//                      Bytes "CRP" (Boolean "ACT", Bytes "CRP": the resolution rectangle)
//   options:           Boolean "TULP" | Bytes "RLP" (Boolean "ART", Integer "RTT")
//   plate attributes:  Boolean "UCM" | String "CMK" | Boolean "CMD", "UCC" |
//                      Integer "CCM", "CCX"
//
// A group starts all zero; SetDefaults gives the values the engines start from (resize
// 320 x 240, repeat time 60). Each load first resets the group to those defaults, so a key
// that is absent (or of another type) leaves its default. A writer that raises answers
// empty bytes; a load that raises answers False.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "model/events/event_list.h"
#include "model/lpr/lpr_types.h"
#include "video/pictures/resolution_rect.h"

namespace ostravix {

struct TLPRConfigurationDataSensor {
  TLPRSensorType SensorType = lptrVirtual;
  TListaEventos Events;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
  // The result is the event list's load ("EVT" absent: an empty list, True). "SNT" keeps
  // its low byte.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TLPRConfigurationDataImageResize {
  bool Active = false;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct TLPRConfigurationDataImageCrop {
  bool Active = false;
  TResolutionRect Rect;
};

struct TLPRConfigurationDataImage {
  TLPRConfigurationDataImageResize Resize;
  TLPRConfigurationDataImageCrop Crop;

  void SetDefaults();
  TBytes Serialize() const;
  // True unless reading raised; the crop rectangle's own result is not looked at.
  bool Deserialize(std::span<const uint8_t> Data);
};

// The meaning of these keys belongs to the engines; this system only carries them.
struct TLPRConfigurationDataOptionsRepeat {
  bool AllowRepeatTrigger = false;  // "ART"
  int32_t RepeatTriggerTime = 0;    // "RTT"
};

struct TLPRConfigurationDataOptions {
  bool TrackUniqueLicensePlates = false;           // "TULP"
  TLPRConfigurationDataOptionsRepeat RepeatedLicensePlates;  // "RLP"

  void SetDefaults();
  TBytes Serialize() const;
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TLPRConfigurationDataPlateAttributes {
  bool UseCharMask = false;
  String CharMask;
  bool CharMaskDiscard = false;
  bool UseCharCount = false;
  int32_t CharCountMin = 0;
  int32_t CharCountMax = 0;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix

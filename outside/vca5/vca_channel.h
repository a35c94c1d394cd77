// One open channel of the stand-in: the records it was given and what it has seen.
//
// Its rules: Presence opens an event (status 1) when an object's centre enters the zone
// and closes it (status 3) when the centre leaves or the object is lost; AbandonedObjects
// opens one when an object's centre has stayed within 2 pixels for TimeThreshold seconds
// inside the zone and closes it when the object moves on or is lost; tampering is reported
// once the picture has differed from the background over TamperAreaPercent for TamperTime
// seconds. Counters add (kind 1) or subtract (kind 2) one per event their rules open and
// show (kind 8) how many of their rules' events are open. Other rules never fire.
//
// A channel is used under its own lock (see vca5_exports.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/vca5.h"
#include "outside/vca5/vca_scene.h"

namespace vca5 {

// 100-ns units between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000;

class TChannel {
public:
  explicit TChannel(const TVCAOpenRecord& open);

  // One control code (see outside/vca5.h); false for an unknown code or a bad record.
  bool Control(uint32_t code, uintptr_t p1, uintptr_t p2);
  // Analyses the picture and writes the metadata; answers its length.
  uint32_t Process(const uint8_t* picture, int64_t fileTime, uint8_t* metadata);

private:
  struct TOpenEvent {
    uint32_t Id;
    uint32_t RuleId;
    uint32_t ObjectId;
    int64_t Start;  // seconds since 1970
  };

  void EvaluateRules(int64_t now, std::string& events);
  void EvaluateTamper(int64_t now, std::string& events);
  bool ZoneContains(uint16_t zoneId, const TCentre& centre) const;
  const TSceneObject* FindObject(uint32_t id) const;
  TOpenEvent* FindEvent(uint32_t ruleId, uint32_t objectId);
  void OpenEvent(const TVCARule& rule, uint32_t objectId, int64_t now, std::string& events);
  void CloseEvent(const TVCARule& rule, size_t index, int64_t now, std::string& events);
  void WriteEvent(const TOpenEvent& event, const TVCARule& rule, uint32_t status, int64_t now,
                  std::string& events) const;
  int32_t CounterValue(const TVCACounter& counter, size_t index) const;
  void WriteObjects(std::string& out, size_t room) const;
  void WriteCounts(std::string& out) const;
  int ClassOf(const TSceneObject& object) const;

  int width_, height_;
  TScene scene_;
  uint32_t frame_ = 0;
  std::vector<TVCAZoneRecord> zones_;
  std::vector<TVCARule> rules_;
  std::vector<TVCACounter> counters_;
  std::vector<int32_t> counterValues_;
  std::vector<TVCAClassRecord> classes_;
  TVCATamperRecord tamper_{};
  TVCATrackerRecord tracker_{};
  TVCACalibrationRecord calibration_{};
  TVCAClockRecord clock_{};
  uint32_t retriggerTime_ = 0;
  uint32_t shakeCancellation_ = 0;

  std::vector<TOpenEvent> open_;
  uint32_t nextEventId_ = 1;
  bool tampering_ = false;
  int64_t tamperSince_ = 0;
  bool tamperReported_ = false;
};

}  // namespace vca5

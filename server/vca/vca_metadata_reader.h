// Reads the XML metadata the VCA SDK writes after each picture into the engine's
// notifications: the processing status, the tracked objects, the frame's events, the
// counter values and, with every block, the engine's zones.
//
// Two stages: a SAX pass flattens the XML into tokens (vca_token_list.h), then a walker
// searches them for the sections, in this order, each from the end of the previous search
// when that one found its section, else from the start: "vca_hdr", "objects", "events",
// "counts". A section that never closes is not found; missing values drop only the object,
// event or counter concerned.
//
// The reader remembers the objects of the last three blocks (an object's class and box for
// the events that name it) and the events still open (which mark their objects alarmed and
// let abandoned- and removed-object events carry the object's box and the picture).
//
// A reader belongs to one engine and runs on the thread of its InputData.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/base/types.h"
#include "platform/fast_dib.h"
#include "server/engines/analytics_engine_configuration.h"
#include "server/results/analytics_counters.h"
#include "server/results/analytics_events.h"
#include "server/results/analytics_objects.h"
#include "server/vca/vca_engine_lists.h"
#include "server/vca/vca_sdk_records.h"
#include "server/vca/vca_token_list.h"

namespace ostravix {

// What the reader reads from its engine, and where it reports.
class TVCAMetadataTarget {
public:
  // The engine's configuration (Width and Height are the analysis size) and what it sent to
  // the SDK.
  virtual const TAnalyticsEngineConfigurationDataVCA& VCAConfiguration() const = 0;
  virtual const TVCARuleList& VCARules() const = 0;
  virtual const TVCAEngineZoneList& VCAZones() const = 0;
  virtual const TVCAEngineObjectClassificationList& VCAClasses() const = 0;

  // 1: the SDK gives no results yet; 2: processing.
  virtual void VCAStatus(uint8_t Status) = 0;
  virtual void VCAReportZones() = 0;
  virtual void VCAReportObjects(const TAnalyticsObjectsList& List) = 0;
  virtual void VCAReportEvent(const TAnalyticsEvent& Event) = 0;
  virtual void VCAReportCounters(const TAnalyticsCounterList& List) = 0;

  // The analysed picture in its true colours, for the events that carry it; nullptr for
  // none.
  virtual const TFastDIB* VCAEventPicture() = 0;
  // The local date and time now.
  virtual TDateTime VCALocalNow() const = 0;

protected:
  ~TVCAMetadataTarget() = default;
};

class TVCAMetadataReader {
public:
  explicit TVCAMetadataReader(TVCAMetadataTarget& Target) : target_(Target) {}

  // Reads the first Length bytes of Buffer (Length clamped to 0..VCA5_METADATA_SIZE and to
  // the buffer) and reports what they hold.
  void Read(std::span<const uint8_t> Buffer, int64_t Length);

  const TVCATokenList& Tokens() const { return tokens_; }
  const TVCAEngineObjectsList& RecentObjects() const { return recent_; }
  const TVCAEngineEventDataList& OpenEvents() const { return open_; }

private:
  void ParseVCAMetadata();
  void ReadObjects(int Lo, int Hi);
  std::unique_ptr<TAnalyticsObject> ReadObject(int Lo, int Hi);
  void ReadEvents(int Lo, int Hi);
  void ReadEvent(int Lo, int Hi);
  void ReadZoneEvent(int32_t ID, int Lo, int Hi);
  std::unique_ptr<TAnalyticsEvent> MakeTypedEvent(int32_t RuleType, int32_t EventID, int32_t ObjID);
  void ReadCounters(int Lo, int Hi);
  bool ReadTime(std::string_view Name, int Lo, int Hi, int64_t& Seconds) const;
  String ObjectClassName(int32_t ObjID) const;
  int32_t ToX(int32_t Units) const;
  int32_t ToY(int32_t Units) const;

  TVCAMetadataTarget& target_;
  int32_t width_ = 0;  // the analysis size, for the block being read
  int32_t height_ = 0;
  TVCATokenList tokens_;
  TVCAEngineObjectsList recent_;
  TVCAEngineEventDataList open_;
  TAnalyticsEventList events_;
  TAnalyticsObjectsList objects_;
};

}  // namespace ostravix

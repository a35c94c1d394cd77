// The VCA engine: one channel of the outside VCA SDK per session. Initialize opens the
// channel and sends it the client's configuration (clock, options, calibration, tamper,
// object classes, zones, rules, counters); InputData hands it each 360 x 240 picture and
// reads the metadata it returns (vca_metadata_reader.h) into the engine's notifications.
//
// Threads: Initialize, SetCounter and the destructor on the service thread, InputData on
// the session's worker; the SDK guards each channel with a lock of its own, so a counter
// value may meet a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fast_dib.h"
#include "server/engines/analytics_engine.h"
#include "server/vca/vca_clock.h"
#include "server/vca/vca_engine_lists.h"
#include "server/vca/vca_metadata_reader.h"
#include "server/vca/vca_sdk_records.h"

namespace ostravix {

class TAnalyticsEngineVCA final : public TAnalyticsEngine, private TVCAMetadataTarget {
public:
  // The SDK's analysis size.
  static constexpr int32_t kWidth = 360;
  static constexpr int32_t kHeight = 240;

  TAnalyticsEngineVCA();
  // Closes the channel and gives its id back to the pool.
  ~TAnalyticsEngineVCA() override;

  // Raises EInvalidConfigurationDataClass for nullptr or another engine's configuration.
  // aeLibraryNotInitialized without the SDK, aeAlreadyInitialized the second time,
  // aeLibraryError when the SDK refuses the channel (its id goes back to the pool). A zone
  // with points but a reference size of 0 is left out with its rules; one stderr line
  // counts those and names a few (skipped_zones.h).
  TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData* Data) override;
  // aeInvalidBitmap for no bitmap or one of another size than 360 x 240; aeOK otherwise,
  // also when the SDK gives no metadata for the picture.
  TAnalyticsEngineError InputData(TAnalyticsInputData& Data) override;
  // Sends a counter's value; ID -1 sends Value to every configured counter, an ID the
  // configuration does not have sends nothing. Nothing before Initialize.
  void SetCounter(int32_t ID, uint32_t Value) override;

  static constexpr TAnalyticsEngineType EngineType() { return atVCA; }

  // The SDK channel; -1 while none is open.
  int32_t ChannelID() const { return channel_; }
  // The clock from now on (nullptr: the system's); it must outlive its use.
  void SetClock(const TVCAClock* Clock) { clock_ = Clock != nullptr ? Clock : &SystemVCAClock(); }

  const TVCARuleList& Rules() const { return rules_; }
  const TVCACounterList& Counters() const { return counters_; }
  const TAnalyticsZoneList& AnalyticsZones() const { return analyticsZones_; }
  const TVCAMetadataReader& Reader() const { return reader_; }

private:
  TAnalyticsEngineConfigurationDataVCA& VCAData() const;
  void Control(uint32_t Code, uintptr_t P1, uintptr_t P2 = 0, uintptr_t P3 = 0) const;
  template <class Record>
  void ControlRecord(uint32_t Code, const Record& R, uintptr_t P2 = 0, uintptr_t P3 = 0) const {
    Control(Code, reinterpret_cast<uintptr_t>(&R), P2, P3);
  }
  void SendClock() const;
  void SendOptions() const;
  void SendClasses();
  void SendZones();
  void SendRules();
  void SendCounters();

  // TVCAMetadataTarget
  const TAnalyticsEngineConfigurationDataVCA& VCAConfiguration() const override { return VCAData(); }
  const TVCARuleList& VCARules() const override { return rules_; }
  const TVCAEngineZoneList& VCAZones() const override { return zones_; }
  const TVCAEngineObjectClassificationList& VCAClasses() const override { return classes_; }
  void VCAStatus(uint8_t Status) override { SetStatus(Status); }
  void VCAReportZones() override { DoZones(analyticsZones_); }
  void VCAReportObjects(const TAnalyticsObjectsList& List) override { DoObjects(List); }
  void VCAReportEvent(const TAnalyticsEvent& Event) override { DoEvent(Event); }
  void VCAReportCounters(const TAnalyticsCounterList& List) override { DoCounters(List); }
  const TFastDIB* VCAEventPicture() override;
  TDateTime VCALocalNow() const override { return FileTimeToDateTime(clock_->LocalFileTime()); }

  const TVCAClock* clock_;
  int32_t channel_ = -1;
  uint8_t engineByte_ = 0;  // the open record's byte 20
  TFastDIB work_;           // top-down, red and blue swapped, as the SDK takes it
  TFastDIB eventPicture_;   // the work picture in its true colours, made for events only
  bool eventPictureMade_ = false;
  std::vector<uint8_t> metadata_;
  TVCARuleList rules_;
  TVCACounterList counters_;
  TVCAEngineZoneList zones_;
  TAnalyticsZoneList analyticsZones_;
  TVCAEngineObjectClassificationList classes_;
  TVCAMetadataReader reader_;
};

}  // namespace ostravix

// The metadata reader without an engine or an SDK: a configuration of its own (zone 1 with
// Presence as rule 0 and AbandonedObjects as rule 1, the three default object classes,
// counter 5), counts of what it reports, and the types of the events. For the reader's
// tests, its fuzz target and its benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "server/vca/vca_metadata_reader.h"
#include "server/vca/vca_clock.h"

namespace ostravix::testing_support {

class VCAReaderHarness final : public TVCAMetadataTarget {
public:
  VCAReaderHarness() {
    Config.Data.SetDefaults();
    Config.Width = 360;
    Config.Height = 240;
    TAnalyticsVCAZone zone;
    zone.SetDefaults();
    zone.ID = 1;
    zone.Name = "Zona 1";
    Zones.Add(zone);
    Rules.Add(Rule(0, VCA5_RULE_PRESENCE));
    Rules.Add(Rule(1, VCA5_RULE_ABANDONED));
    for (const TAnalyticsVCAClassObject& cls : Config.Data.ClassObjects.ClassObjects) Classes.Add(cls);
    TAnalyticsVCACounter counter;
    counter.SetDefaults();
    counter.ID = 5;
    counter.Description = "Entradas";
    Config.Data.Counters.Counters.push_back(counter);
    (void)Picture.SetSize(360, -240, 24);
  }

  static TVCARule Rule(uint32_t ID, uint16_t Type) {
    TVCARule rule{};
    rule.RuleID = ID;
    rule.RuleType = Type;
    rule.ZoneId = 1;
    return rule;
  }

  const TAnalyticsEngineConfigurationDataVCA& VCAConfiguration() const override { return Config; }
  const TVCARuleList& VCARules() const override { return Rules; }
  const TVCAEngineZoneList& VCAZones() const override { return Zones; }
  const TVCAEngineObjectClassificationList& VCAClasses() const override { return Classes; }
  void VCAStatus(uint8_t Value) override { Status = Value; }
  void VCAReportZones() override { ++ZoneReports; }
  void VCAReportObjects(const TAnalyticsObjectsList& List) override { ObjectCount += List.Count(); }
  void VCAReportEvent(const TAnalyticsEvent& Event) override { EventTypes.push_back(Event.GetEventType()); }
  void VCAReportCounters(const TAnalyticsCounterList& List) override { CounterCount += List.Count(); }
  const TFastDIB* VCAEventPicture() override { return &Picture; }
  TDateTime VCALocalNow() const override { return UnixSecondsToDateTime(1709294400); }

  TAnalyticsEngineConfigurationDataVCA Config;
  TVCARuleList Rules;
  TVCAEngineZoneList Zones;
  TVCAEngineObjectClassificationList Classes;
  TFastDIB Picture;

  uint8_t Status = 0;
  int ZoneReports = 0;
  int ObjectCount = 0;
  int CounterCount = 0;
  std::vector<int> EventTypes;

  TVCAMetadataReader Reader{*this};
};

}  // namespace ostravix::testing_support

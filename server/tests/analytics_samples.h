// Test helpers: analytics results and configurations with no field at its default.
#pragma once

#include <memory>

#include "server/engines/analytics_engine_configuration.h"
#include "server/results/analytics_counters.h"
#include "server/results/analytics_events.h"
#include "server/results/analytics_object_properties.h"
#include "server/results/analytics_objects.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

// Builds count objects with IDs from 1000. Object i's position is offset by (7i, 5i), e.g. {7, 5,
// 47, 95} for i = 1, and it gets a 20-point trail stepping (2, 3) from that corner. Each object
// carries a speed property and a "Person" classification. The list is sized 320 x 240.
inline std::unique_ptr<TAnalyticsObjectsList> SampleObjects(int count = 2) {
  auto owned = std::make_unique<TAnalyticsObjectsList>();
  TAnalyticsObjectsList& list = *owned;
  list.Width = 320;
  list.Height = 240;
  for (int i = 0; i < count; ++i) {
    auto object = std::make_unique<TAnalyticsObject>();
    object->ID = 1000 + i;
    object->Position = {i * 7, i * 5, i * 7 + 40, i * 5 + 90};
    object->CustomColor = 0x00FF00;
    object->Alarmed = true;
    for (int p = 0; p < 20; ++p) object->Trail.push_back({i * 7 + p * 2, i * 5 + p * 3});
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertySpeed>(20 + i, asMetric));
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(1, "Person"));
    list.Add(std::move(object));
  }
  return owned;
}

// Builds one counter, ID 3 with value 17, in a list sized 360 x 240 rather than the objects' 320 x
// 240.
inline std::unique_ptr<TAnalyticsCounterList> SampleCounters() {
  auto owned = std::make_unique<TAnalyticsCounterList>();
  TAnalyticsCounterList& list = *owned;
  list.Width = 360;
  list.Height = 240;
  auto counter = std::make_unique<TAnalyticsCounter>();
  counter->ID = 3;
  counter->Name = "Entrada";
  counter->Value = 17;
  counter->Position = {10, 20, 110, 60};
  counter->Color = 255;
  list.Add(std::move(counter));
  return owned;
}

// Builds one polygon zone, ID 4, whose three points form a triangle.
inline std::unique_ptr<TAnalyticsZoneList> SampleZones() {
  auto owned = std::make_unique<TAnalyticsZoneList>();
  TAnalyticsZoneList& list = *owned;
  list.Width = 360;
  list.Height = 240;
  auto zone = std::make_unique<TAnalyticsZone>();
  zone->ID = 4;
  zone->Name = "Portão";
  zone->Color = 32768;
  zone->ZoneStyle = azsPolygon;
  zone->Position = {{0, 0}, {100, 0}, {100, 80}};
  list.Add(std::move(zone));
  return owned;
}

// Builds a face event whose end time lies 0.25 after its start. The JPEG bytes begin with the FF
// D8 start marker and end with the FF D9 end marker.
inline TAnalyticsEventFaceDetection SampleFaceEvent() {
  TAnalyticsEventFaceDetection event;
  event.ID = 12;
  event.StartTime = TDateTime(44043.5);
  event.EndTime = TDateTime(44043.75);
  event.ZoneName = "Zona 1";
  event.ObjectClass = "Person";
  event.Status = 4;
  event.FJPEGData = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
  event.FRect = {5, 6, 47, 58};
  return event;
}

// Starts from SetDefaults, then turns face detection on and adds zone 7, whose points refer to a
// 640 x 480 picture.
inline TAnalyticsConfigurationDataQuorvane SampleQuorvaneRecord() {
  TAnalyticsConfigurationDataQuorvane record;
  record.SetDefaults();
  record.FaceDetect.Active = true;
  TAnalyticsQuorvaneZone zone;
  zone.SetDefaults();
  zone.ID = 7;
  zone.Name = "Hall";
  zone.Points = {{1, 2}, {30, 2}, {30, 40}};
  zone.XWidthRef = 640;
  zone.YHeightRef = 480;
  record.Zones.Zones.push_back(zone);
  return record;
}

// Wraps the sample record for a 320 x 240, 24-bit analysis picture.
inline std::unique_ptr<TAnalyticsEngineConfigurationDataQuorvane> SampleQuorvaneConfiguration() {
  auto data = std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
  data->Data = SampleQuorvaneRecord();
  data->Width = 320;
  data->Height = 240;
  data->BitsPerPixel = 24;
  return data;
}

}  // namespace ostravix

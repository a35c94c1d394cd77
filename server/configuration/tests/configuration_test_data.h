// Test helpers: old alarm-action texts and event-action sets, and full configurations of
// both engines with every field away from its default.
#pragma once

#include <vector>

#include "core/base/types.h"
#include "core/serialization/field_strings.h"
#include "model/events/event_actions.h"
#include "server/configuration/analytics_quorvane_configuration.h"
#include "server/configuration/analytics_vca_configuration.h"

namespace ostravix {

// Takes the vector by value so that callers can pass a braced list of strings straight to
// PackStringList.
inline String Pack(std::vector<String> items) { return PackStringList(items); }

// An old alarm-action text (not compressed) sending one message to a user group.
inline String OldMessageText(const String& message) {
  // The packing nests: the "ME:" item carries its own packed list ("AT:1" and "DME:" plus the
  // message), and the "AR:" item carries a packed list holding only "UGR:operators".
  return Pack({"ME:" + Pack({"AT:1", "DME:" + message}), "AR:" + Pack({"UGR:operators"})});
}

// The set the converter makes of OldMessageText(message).
inline TEventActions MessageActions(const String& message) {
  // Expected sets are built by loading the very text OldMessageText makes, so a test comparing a
  // converted old text with this set compares the same input on both sides.
  TEventActions actions;
  actions.Deserialize(OldMessageText(message), false);
  return actions;
}

// A VCA rule of any kind with every shared field set; n tells the rules apart.
template <class Rule>
void SetRule(Rule& rule, int32_t n) {
  // SetDefaults runs first, so any field of the rule not named here keeps that rule type's
  // default. RearmTime and the message both follow n, so rule 2 gets RearmTime 2 and the message
  // "rule 2".
  rule.SetDefaults();
  rule.Active = true;
  rule.RearmTime = n;
  rule.EventActions = MessageActions("rule " + std::to_string(n));
}

// Each of the twelve rules gets its own n from 1 to 12. A rule's own fields are set after its
// SetRule call, because SetRule calls SetDefaults and would wipe them if the order were reversed.
inline TAnalyticsVCARules FullVCARules() {
  TAnalyticsVCARules r;
  r.SetDefaults();
  SetRule(r.Presence, 1);
  SetRule(r.Enter, 2);
  SetRule(r.Exit, 3);
  SetRule(r.Appear, 4);
  SetRule(r.Disappear, 5);
  SetRule(r.Stopped, 6);
  r.Stopped.StoppedTime = 9;
  SetRule(r.DirectionFilter, 7);
  r.DirectionFilter.Direction = 45;
  r.DirectionFilter.AcceptanceAngle = 30;
  SetRule(r.SpeedFilter, 8);
  r.SpeedFilter.LowerBound = 3;
  r.SpeedFilter.UpperBound = 33;
  SetRule(r.Loitering, 9);
  r.Loitering.LoiteringTime = 12;
  SetRule(r.Tailgating, 10);
  r.Tailgating.Trigger = vttLine;
  r.Tailgating.Threshold = 2;
  SetRule(r.AbandonedObjects, 11);
  r.AbandonedObjects.AbandonedTime = 40;
  SetRule(r.RemovedObjects, 12);
  r.RemovedObjects.RemovedTime = 50;
  r.CountingLine = {.DirectionA = true, .DirectionB = true, .UseCalibration = false, .Width = 2.5,
                    .ShadowFilter = true};
  return r;
}

inline TAnalyticsVCASubCounters SubCounters(std::vector<TAnalyticsVCASubCounter> items) {
  return {.SubCounters = std::move(items)};
}

inline TAnalyticsConfigurationDataVCA FullVCAConfiguration() {
  TAnalyticsConfigurationDataVCA data;
  data.SetDefaults();
  data.Advanced.Features = {.ObjectTracking = false, .AbRmObjects = false, .CountingLine = false,
                            .CameraShakeCancellation = true};
  data.Advanced.Tracker = {.MinimumObjectSize = 4, .ObjectHoldOnTime = 7, .DetectionPoint = tdpMidbottom};
  data.Advanced.Events.RetriggerTime = 11;
  data.Tamper.Active = true;
  data.Tamper.RearmTime = 3;
  data.Tamper.TamperTime = 8;
  data.Tamper.TamperAreaPercent = 70;
  data.Tamper.ChangeLights = true;
  data.Tamper.EventActions = MessageActions("tamper");
  // 4000000000 is above the largest int32_t (2147483647); the u suffix keeps the literal unsigned.
  data.CameraCalibration = {.Height = 3.5, .Tilt = 12.25, .Pan = -4, .Roll = 1.5, .FOV = 62,
                            .HeightUnits = 1, .SpeedUnits = 4000000000u};

  TAnalyticsVCAZone zone;
  zone.SetDefaults();
  zone.ID = 7;
  zone.Name = "Entrada principal";
  zone.Color = caAqua;
  zone.ZoneType = vztNonDetection;
  zone.ZoneStyle = azsTripwire;
  // Three points, one of them with a negative y.
  zone.Points = {{10, 20}, {300, -5}, {150, 200}};
  zone.Rules = FullVCARules();
  zone.ClassObject = {.Logic = vclExclude, .TrackObjs = {0, 2, 3}};
  zone.XWidthRef = 640;
  zone.YHeightRef = 480;
  data.Zones.Zones = {zone};

  TAnalyticsVCACounter counter;
  counter.SetDefaults();
  counter.ID = 5;
  counter.Description = "Pessoas na porta";
  counter.Color = caOrange;
  counter.Position = {.Left = 1, .Top = 2, .Right = 30, .Bottom = 40};
  counter.XWidthRef = 320;
  counter.YHeightRef = 240;
  // The 7 in each entry matches zone.ID above. Increment gets two entries, decrement one and
  // instant three.
  counter.SubCountersIncrement = SubCounters({{7, vcrCountingLineA}, {7, vcrEnter}});
  counter.SubCountersDecrement = SubCounters({{7, vcrCountingLineB}});
  counter.SubCountersInstant = SubCounters({{7, vcrPresence}, {8, vcrDwell}, {9, vcrRemovedObjects}});
  data.Counters.Counters = {counter};

  // push_back appends, so any class objects that SetDefaults put in place stay ahead of this one.
  data.ClassObjects.ClassObjects.push_back(
      {.Enable = false, .Name = "Bicicleta", .ClsObjectId = 3, .AreaSetting = {8, 30}, .SpeedSetting = {5, 40}});
  return data;
}

// Values follow id. Zone 1 gets RearmTime 1, AbandonedObjectsTime 31 and removed RearmTime 2. Zone
// 2 gets 2, 32 and 4, and the name "Zona 2".
inline TAnalyticsQuorvaneZone QuorvaneZone(int32_t id, TPointArray points) {
  TAnalyticsQuorvaneZone zone;
  zone.SetDefaults();
  zone.ID = id;
  zone.Name = "Zona " + std::to_string(id);
  zone.Color = caRed;
  zone.Points = std::move(points);
  zone.XWidthRef = 704;
  zone.YHeightRef = 576;
  auto& abandoned = zone.Rules.AbandonedObjectsRule;
  abandoned.Active = true;
  abandoned.RearmTime = id;
  abandoned.AbandonedObjectsTime = 30 + id;
  abandoned.IntersectArea = true;
  abandoned.ObjectSize.Max = {.Left = 0, .Top = 0, .Right = 100, .Bottom = 80};
  abandoned.ObjectSize.Min = {.Left = 0, .Top = 0, .Right = 5, .Bottom = 4};
  abandoned.EventActions = MessageActions("abandoned");
  auto& removed = zone.Rules.RemovedObjectsRule;
  removed.Active = true;
  removed.RearmTime = 2 * id;
  removed.AlarmTime = 15;
  removed.EventActions = MessageActions("removed");
  return zone;
}

inline TAnalyticsConfigurationDataQuorvane FullQuorvaneConfiguration() {
  TAnalyticsConfigurationDataQuorvane data;
  data.SetDefaults();
  data.FaceDetect.Active = true;
  // Two zones with different point counts: a four-point square and a three-point triangle.
  data.Zones.Zones = {QuorvaneZone(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}), QuorvaneZone(2, {{5, 6}, {7, 8}, {9, 1}})};
  return data;
}

}  // namespace ostravix

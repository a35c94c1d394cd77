// What the analytics engines' configuration records share: their contract, their
// enumerations and the colour table behind the zones reported to the client.
//
// Every record writes its own keys into a parameter block (nested records as Bytes holding
// their own block, arrays as the count "CO" and one entry per element named by a prefix and
// the index from 0) and reads itself back starting from its defaults, so a key the block
// lacks keeps its default. On every record:
// - Serialize: the record's block as bytes; empty bytes when building raised.
// - Deserialize (Data): SetDefaults, then the keys of Data; bytes that are not a block read
//   as an empty one, mistyped scalar keys as their defaults. A missing nested key reads as
//   that record's serialized defaults, and the first nested record that answers False ends
//   the read. False when a required entry (an array element, a point coordinate, a
//   rectangle or a setting marked required) is missing or fails, when an old-format
//   event-action text does not convert, or when a count is negative, beyond its block or
//   beyond kMaxConfigurationEntries (the array is then empty; the last is noted with an
//   open TOversizedArrayNote). An array is resized to its
//   count, new elements zeroed, and read element by element. What was read before a failure
//   stays; the rest keeps its defaults or zero values.
// - SetDefaults: the defaults noted per field.
// A record made with its constructor is zeroed, as a new array element is; SetDefaults gives
// it its defaults. Records compare field by field. QRV_CONFIGURATION_OPERATIONS declares the
// four:
//   TBytes Serialize() const;
//   bool Deserialize(std::span<const uint8_t> Data);
//   void SetDefaults();
//   bool operator==(const Record&) const = default;
//
// Enumerations travel as an Integer holding the ordinal; a reader keeps the low byte of the
// value it finds, so a value beyond the declared ones can be stored and every use of one has
// a default branch. Event actions travel as "EAC" (Bytes, always written); a stored
// configuration of the old form holds the alarm-action text "AAC" instead, which is read
// (when "EAC" holds nothing) and never written.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "server/results/analytics_zones.h"

#define QRV_CONFIGURATION_OPERATIONS(Record)        \
  ::ostravix::TBytes Serialize() const;             \
  bool Deserialize(::std::span<const uint8_t> Data); \
  void SetDefaults();                               \
  bool operator==(const Record&) const = default

namespace ostravix {

// The most elements an array of a configuration may declare; real ones hold a few dozen.
// The configuration comes from any client logged in for control.
inline constexpr int32_t kMaxConfigurationEntries = 4096;

// Notes, for the thread that opens it and while it lives, the first array that a record's
// Deserialize refused for declaring more than kMaxConfigurationEntries elements (and no
// more than its block holds): the client sent them, so the configuration is too large
// rather than damaged, and whoever reads it can refuse it instead of going on without
// them. An inner note stands in for the outer until it ends.
class TOversizedArrayNote {
public:
  TOversizedArrayNote();
  ~TOversizedArrayNote();
  TOversizedArrayNote(const TOversizedArrayNote&) = delete;
  TOversizedArrayNote& operator=(const TOversizedArrayNote&) = delete;

  // As a phrase for a stderr line ("a list of 5000 entries, more than 4096"); empty while
  // no array was refused.
  const String& Excess() const { return excess_; }

  // Notes Count with the note open on the calling thread, unless it holds one already.
  static void Note(int64_t Count);

private:
  String excess_;
  TOversizedArrayNote* outer_;
};

QRV_ENUM(TAnalyticsColor, uint8_t, caNone, caRed, caGreen, caBlue, caYellow, caFuchsia, caAqua, caOrange);
QRV_ENUM(TAnalyticsVCAObjectClassLogic, uint8_t, vclInclude, vclExclude);
QRV_ENUM(TAnalyticsVCAZoneType, uint8_t, vztDetection, vztNonDetection);
QRV_ENUM(TAnalyticsVCARuleType, uint8_t, vcrNone, vcrPresence, vcrEnter, vcrExit, vcrAppear, vcrDisappear, vcrStop,
         vcrDwell, vcrDirection, vcrSpeed, vcrArea, vcrTailgating, vcrCountingLineA, vcrCountingLineB,
         vcrAbandonedObjects, vcrRemovedObjects);
QRV_ENUM(TAnalyticsVCATailgatingTriggerType, uint8_t, vttTracker, vttLine);
QRV_ENUM(TAnalyticsVCATrackerDetectionPoint, uint8_t, tdpDefault, tdpCentroid, tdpMidbottom);

// The colour value a result zone carries (red in the low byte, then green, then blue);
// kAnalyticsNoColor (server/results/analytics_zones.h) for caNone and anything above caOrange.
int32_t AnalyticsColorToColor(TAnalyticsColor Color);

// The result zone a configured zone (of either engine) shows the client as: sets Zone's ID,
// Name, Color, ZoneStyle and Position (a copy of the points) and returns Zone; nullptr, and
// nothing changed, for nullptr.
template <class ConfiguredZone>
TAnalyticsZone* SaveConfiguredZone(const ConfiguredZone& Source, TAnalyticsZoneStyle ZoneStyle, TAnalyticsZone* Zone) {
  if (Zone == nullptr) return nullptr;
  Zone->ID = Source.ID;
  Zone->Name = Source.Name;
  Zone->Color = AnalyticsColorToColor(Source.Color);
  Zone->ZoneStyle = ZoneStyle;
  Zone->Position = Source.Points;
  return Zone;
}

}  // namespace ostravix

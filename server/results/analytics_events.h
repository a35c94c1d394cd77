// The events an engine raises when a rule fires: one base class with the data every event
// has and 36 classes, one per kind, each with a fixed type id (1 to 36). The id travels
// beside the event's block, and the receiver re-creates the class from it with
// CreateAnalyticsEventByType.
//
// An event's block, in order: "ID" (Integer), "StartTime" (DateTime), "EndTime" (DateTime),
// "ZoneName" (String), "ObjectClass" (String), "Status" (Integer), "Metadata" (Bytes: the
// kind's own data, empty for the kinds without any).
//
// Four kinds carry a JPEG picture and a rectangle in their metadata, a block with
// "JPEGData" (Bytes) and "Rect" (Bytes, the rectangle's record block): abandoned object
// (11), removed object (12) and face detection (13), which make the picture from the
// analysed frame with SetBitmap, and face recognition (36), which only carries one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/base/object_lists.h"
#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "core/serialization/serializable_object.h"
#include "platform/fast_dib.h"

namespace ostravix {

class TAnalyticsEvent : public TSerializableObject {
public:
  TAnalyticsEvent() = default;
  TAnalyticsEvent(const TAnalyticsEvent&) = delete;
  TAnalyticsEvent& operator=(const TAnalyticsEvent&) = delete;

  // Always True.
  bool SaveParams(TCommParams& Params) const override;
  // "ID", "StartTime", "EndTime" and "Status" are required (a missing or mistyped one
  // answers False, the fields read before keeping their new values); "ZoneName",
  // "ObjectClass" and "Metadata" default to empty, and "Metadata" goes to SetMetadata.
  bool LoadParams(TCommParams& Params) override;

  // The kind's own data as bytes; empty here.
  virtual TBytes GetMetadata() const { return {}; }
  // Takes the kind's own data; does nothing here.
  virtual void SetMetadata(std::span<const uint8_t> /*Data*/) {}

  // The type id: class-level (EventType) and of the event's own class (GetEventType).
  static constexpr uint8_t EventType() { return 0; }
  virtual uint8_t GetEventType() const { return EventType(); }

  // Copies the common fields and, with AssignMetadata, Source's metadata through this
  // event's SetMetadata: between classes it passes as far as this class understands it.
  void Assign(const TAnalyticsEvent& Source, bool AssignMetadata);

  int32_t ID = 0;
  TDateTime StartTime;
  TDateTime EndTime;
  String ZoneName;     // the zone or rule that fired; empty when none
  String ObjectClass;  // the class of the object involved; empty when none
  // The event's phase as the engine reports it: 1 start and 3 end of a lasting event, 4 an
  // event without duration; other values pass through.
  int32_t Status = 0;
};

// The base of the four kinds with a picture.
class TAnalyticsPictureEvent : public TAnalyticsEvent {
public:
  // A block with "JPEGData" and "Rect"; empty when it cannot be made.
  TBytes GetMetadata() const override;
  // FJPEGData := "JPEGData" (empty when missing or when Data does not parse); FRect := the
  // rectangle in "Rect", kept when that does not load.
  void SetMetadata(std::span<const uint8_t> Data) override;

  TBytes FJPEGData;  // a JPEG picture; empty when none
  TRect FRect;       // the object's or face's rectangle, in the analysed frame's pixels

protected:
  // FJPEGData := the JPEG of Picture at its own size, quality 70; kept as it was when the
  // encoder fails (no JPEG codec library, say). True when a picture was made.
  bool EncodePicture(const TFastDIB& Picture);
};

// Each kind: its fixed id, and Create (Source), which applies Assign (Source, True).
template <uint8_t Id, class Base = TAnalyticsEvent>
class TAnalyticsEventOf : public Base {
public:
  static_assert(Id >= 1 && Id <= 36);
  TAnalyticsEventOf() = default;
  explicit TAnalyticsEventOf(const TAnalyticsEvent& Source) { this->Assign(Source, true); }
  TAnalyticsEventOf(const TAnalyticsEventOf& Source) : Base() { this->Assign(Source, true); }

  static constexpr uint8_t EventType() { return Id; }
  uint8_t GetEventType() const override { return Id; }
};

using TAnalyticsEventPresence = TAnalyticsEventOf<1>;
using TAnalyticsEventEnter = TAnalyticsEventOf<2>;
using TAnalyticsEventExit = TAnalyticsEventOf<3>;
using TAnalyticsEventAppear = TAnalyticsEventOf<4>;
using TAnalyticsEventDisappear = TAnalyticsEventOf<5>;
using TAnalyticsEventStopped = TAnalyticsEventOf<6>;
using TAnalyticsEventLoitering = TAnalyticsEventOf<7>;
using TAnalyticsEventDirectionFilter = TAnalyticsEventOf<8>;
using TAnalyticsEventSpeedFilter = TAnalyticsEventOf<9>;
using TAnalyticsEventCameraTampering = TAnalyticsEventOf<10>;
using TAnalyticsEventTailgating = TAnalyticsEventOf<14>;
using TAnalyticsEventCountingLineA = TAnalyticsEventOf<15>;
using TAnalyticsEventCountingLineB = TAnalyticsEventOf<16>;
using TAnalyticsEventSmoke = TAnalyticsEventOf<17>;
using TAnalyticsEventFire = TAnalyticsEventOf<18>;
using TAnalyticsEventObjectConditionChange = TAnalyticsEventOf<19>;
using TAnalyticsEventFollowingRoute = TAnalyticsEventOf<20>;
using TAnalyticsEventSimilarity = TAnalyticsEventOf<21>;
using TAnalyticsEventOccupancy = TAnalyticsEventOf<22>;
using TAnalyticsEventVideoSynopsis = TAnalyticsEventOf<23>;
using TAnalyticsEventDetection = TAnalyticsEventOf<24>;
using TAnalyticsEventNonDetection = TAnalyticsEventOf<25>;
using TAnalyticsEventSoundClassification = TAnalyticsEventOf<26>;
using TAnalyticsEventQueue = TAnalyticsEventOf<27>;
using TAnalyticsEventWrongDirection = TAnalyticsEventOf<28>;
using TAnalyticsEventIllegalParking = TAnalyticsEventOf<29>;
using TAnalyticsEventTurnRound = TAnalyticsEventOf<30>;
using TAnalyticsEventVehicleExist = TAnalyticsEventOf<31>;
using TAnalyticsEventCrossLane = TAnalyticsEventOf<32>;
using TAnalyticsEventLaneChange = TAnalyticsEventOf<33>;
using TAnalyticsEventLogicalRule = TAnalyticsEventOf<34>;
using TAnalyticsEventThermal = TAnalyticsEventOf<35>;
using TAnalyticsEventFaceRecognition = TAnalyticsEventOf<36, TAnalyticsPictureEvent>;

// The whole frame as the picture.
template <uint8_t Id>
class TAnalyticsFramePictureEvent : public TAnalyticsEventOf<Id, TAnalyticsPictureEvent> {
public:
  using TAnalyticsEventOf<Id, TAnalyticsPictureEvent>::TAnalyticsEventOf;
  // FJPEGData := the JPEG of Bitmap (the analysed frame) at its own size, quality 70; kept
  // as it was when the encoder fails. True when a picture was made.
  bool SetBitmap(const TFastDIB& Bitmap) { return this->EncodePicture(Bitmap); }
};

using TAnalyticsEventAbandonedObject = TAnalyticsFramePictureEvent<11>;
using TAnalyticsEventRemovedObject = TAnalyticsFramePictureEvent<12>;

class TAnalyticsEventFaceDetection : public TAnalyticsEventOf<13, TAnalyticsPictureEvent> {
public:
  using TAnalyticsEventOf::TAnalyticsEventOf;

  // FJPEGData := the JPEG (quality 70) of the FRect cut-out of Bitmap, the analysed frame.
  // Kept as it was when there is no cut-out or the encoder fails. True when a picture was
  // made.
  bool SetBitmap(const TFastDIB& Bitmap);

  // The Rect block of Frame (rows counted from the top of the picture) as a 24-bit picture
  // of Rect's size that stores its rows in Frame's order; parts of Rect outside Frame stay
  // black. False, with CutOut untouched, for a rectangle without area (inverted ones
  // included) or too large for a bitmap.
  static bool CutOut(const TFastDIB& Frame, const TRect& Rect, TFastDIB& CutOut);
};

// A new event of the class with that type id (every field zero or empty); nullptr for an
// id outside 1 to 36.
std::unique_ptr<TAnalyticsEvent> CreateAnalyticsEventByType(int32_t TypeId);

// Owns its events.
class TAnalyticsEventList : public TSimpleObjectOwnerList<TAnalyticsEvent> {};

}  // namespace ostravix

/*
 * Implements saving and loading of the common event block, the picture kinds' metadata block and
 * JPEG making, and the factory that re-creates an event from its type id. kEventClasses holds one
 * maker per id, and each is checked at compile time against its class's EventType, so
 * CreateAnalyticsEventByType only has to index it with id − 1. LoadParams hands the "Metadata"
 * bytes to the virtual SetMetadata, so each picture kind parses its own block. Assign copies
 * metadata through the same pair of virtuals: the source's GetMetadata, then this event's
 * SetMetadata.
 */
#include "server/results/analytics_events.h"

#include <array>
#include <exception>
#include <utility>

#include "core/serialization/record_serialization.h"
#include "video/encoders/event_pictures.h"

namespace ostravix {
namespace {

// Event pictures travel at this JPEG quality, at the picture's own size.
constexpr int32_t kEventPictureQuality = 70;

using TEventMaker = std::unique_ptr<TAnalyticsEvent> (*)();

template <class E>
std::unique_ptr<TAnalyticsEvent> NewEvent() {
  return std::make_unique<E>();
}

// The maker of row Id, checked against the class's own id.
template <class E, uint8_t Id>
constexpr TEventMaker Row() {
  // If a class sits at the wrong position, the build fails instead of the factory making the wrong
  // kind at run time.
  static_assert(E::EventType() == Id, "the event class sits in the wrong row");
  return &NewEvent<E>;
}

// By type id from 1.
constexpr std::array<TEventMaker, 36> kEventClasses = {
    Row<TAnalyticsEventPresence, 1>(),
    Row<TAnalyticsEventEnter, 2>(),
    Row<TAnalyticsEventExit, 3>(),
    Row<TAnalyticsEventAppear, 4>(),
    Row<TAnalyticsEventDisappear, 5>(),
    Row<TAnalyticsEventStopped, 6>(),
    Row<TAnalyticsEventLoitering, 7>(),
    Row<TAnalyticsEventDirectionFilter, 8>(),
    Row<TAnalyticsEventSpeedFilter, 9>(),
    Row<TAnalyticsEventCameraTampering, 10>(),
    Row<TAnalyticsEventAbandonedObject, 11>(),
    Row<TAnalyticsEventRemovedObject, 12>(),
    Row<TAnalyticsEventFaceDetection, 13>(),
    Row<TAnalyticsEventTailgating, 14>(),
    Row<TAnalyticsEventCountingLineA, 15>(),
    Row<TAnalyticsEventCountingLineB, 16>(),
    Row<TAnalyticsEventSmoke, 17>(),
    Row<TAnalyticsEventFire, 18>(),
    Row<TAnalyticsEventObjectConditionChange, 19>(),
    Row<TAnalyticsEventFollowingRoute, 20>(),
    Row<TAnalyticsEventSimilarity, 21>(),
    Row<TAnalyticsEventOccupancy, 22>(),
    Row<TAnalyticsEventVideoSynopsis, 23>(),
    Row<TAnalyticsEventDetection, 24>(),
    Row<TAnalyticsEventNonDetection, 25>(),
    Row<TAnalyticsEventSoundClassification, 26>(),
    Row<TAnalyticsEventQueue, 27>(),
    Row<TAnalyticsEventWrongDirection, 28>(),
    Row<TAnalyticsEventIllegalParking, 29>(),
    Row<TAnalyticsEventTurnRound, 30>(),
    Row<TAnalyticsEventVehicleExist, 31>(),
    Row<TAnalyticsEventCrossLane, 32>(),
    Row<TAnalyticsEventLaneChange, 33>(),
    Row<TAnalyticsEventLogicalRule, 34>(),
    Row<TAnalyticsEventThermal, 35>(),
    Row<TAnalyticsEventFaceRecognition, 36>(),
};

}  // namespace

bool TAnalyticsEvent::SaveParams(TCommParams& Params) const {
  Params.CreateIntegerParam("ID", ID);
  Params.CreateDateTimeParam("StartTime", StartTime);
  Params.CreateDateTimeParam("EndTime", EndTime);
  Params.CreateStringParam("ZoneName", ZoneName);
  Params.CreateStringParam("ObjectClass", ObjectClass);
  Params.CreateIntegerParam("Status", Status);
  // GetMetadata is virtual, so a picture event writes its JPEG-and-rectangle block here and a
  // plain event writes empty bytes.
  Params.CreateBytesParam("Metadata", GetMetadata());
  return true;
}

bool TAnalyticsEvent::LoadParams(TCommParams& Params) {
  try {
    ID = Params.ReadIntegerParam("ID");
    StartTime = Params.ReadDateTimeParam("StartTime");
    EndTime = Params.ReadDateTimeParam("EndTime");
    ZoneName = Params.ReadStringParam("ZoneName", true);
    ObjectClass = Params.ReadStringParam("ObjectClass", true);
    Status = Params.ReadIntegerParam("Status");
    // A missing required field throws before this line, so in that case the metadata keeps its old
    // contents.
    SetMetadata(Params.ReadBytesView("Metadata", true));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TAnalyticsEvent::Assign(const TAnalyticsEvent& Source, bool AssignMetadata) {
  // Assigning an event to itself changes nothing and skips the metadata round trip.
  if (&Source == this) return;
  ID = Source.ID;
  StartTime = Source.StartTime;
  EndTime = Source.EndTime;
  ZoneName = Source.ZoneName;
  ObjectClass = Source.ObjectClass;
  Status = Source.Status;
  // Metadata travels as bytes. A picture event assigned from a plain event receives empty data, so
  // it clears FJPEGData and keeps FRect.
  if (AssignMetadata) SetMetadata(Source.GetMetadata());
}

TBytes TAnalyticsPictureEvent::GetMetadata() const {
  try {
    TCommParams block;
    block.CreateBytesParam("JPEGData", std::span<const uint8_t>(FJPEGData));
    block.CreateBytesParam("Rect", SerializeRecord(FRect));
    // Any throw while building the block gives empty bytes, which SetMetadata on the receiving
    // side reads as no picture.
    return block.ToBytes();
  } catch (const std::exception&) {
    return {};
  }
}

void TAnalyticsPictureEvent::SetMetadata(std::span<const uint8_t> Data) {
  TCommParams block;
  // Bytes that do not parse leave an empty block: no picture, the rectangle kept.
  block.DeserializeBorrowed(Data.data(), Data.size());
  try {
    FJPEGData = block.ReadBytesParam("JPEGData", true);
    TRect rect;
    // Loading into a temporary first means a rectangle that fails to load leaves FRect exactly as
    // it was.
    if (DeserializeRecord(rect, block.ReadBytesView("Rect", true))) FRect = rect;
  } catch (const std::exception&) {
    FJPEGData.clear();  // a block with a name twice
  }
}

bool TAnalyticsPictureEvent::EncodePicture(const TFastDIB& Picture) {
  return EncodeBitmapJPEG(Picture, FJPEGData, -1, -1, false, kEventPictureQuality);
}

bool TAnalyticsEventFaceDetection::SetBitmap(const TFastDIB& Bitmap) {
  TFastDIB picture;
  // A failed cut-out short-circuits the &&, so the encoder never runs and the previous picture
  // stays.
  return CutOut(Bitmap, FRect, picture) && EncodePicture(picture);
}

bool TAnalyticsEventFaceDetection::CutOut(const TFastDIB& Frame, const TRect& Rect, TFastDIB& CutOut) {
  // Differences are taken in 64 bits so that Right = 2147483647 and Left = -10 give 2147483657
  // instead of wrapping in 32 bits; the checks below bound the value before the cast to int.
  const int64_t width = int64_t{Rect.Right} - Rect.Left;
  const int64_t height = int64_t{Rect.Bottom} - Rect.Top;
  if (width <= 0 || height <= 0 || width > TFastDIB::MaxDimension() || height > TFastDIB::MaxDimension()) {
    return false;
  }
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  TFastDIB picture;  // new, so black where the frame does not reach
  // The height's sign follows Frame's row order, so the cut-out stores its rows the same way Frame
  // does.
  if (!picture.SetSize(w, Frame.IsTopDown() ? -h : h, 24)) return false;
  // The block copy works in picture coordinates and clips to both bitmaps.
  Frame.CopyRect(picture, 0, 0, w, h, Rect.Left, Rect.Top);
  // CutOut is written only on success, which is what leaves the caller's bitmap untouched on every
  // failure path above.
  CutOut = std::move(picture);
  return true;
}

std::unique_ptr<TAnalyticsEvent> CreateAnalyticsEventByType(int32_t TypeId) {
  // Out-of-range ids answer nullptr before any indexing happens. For example, id 13 reads row 12,
  // the face-detection maker.
  if (TypeId < 1 || TypeId > static_cast<int32_t>(kEventClasses.size())) return nullptr;
  return kEventClasses[static_cast<size_t>(TypeId - 1)]();
}

}  // namespace ostravix

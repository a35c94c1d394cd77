/*
 * Drives one analytics library instance per session. Initialize checks the configuration type and
 * copies it. It then creates the instance and registers the object callback, plus face detection
 * when enabled, and hands the library the abandoned- and removed-object zones that have a
 * reference size. InputData fits each picture into the 320 x 240 work bitmap and passes it to
 * QRVAnalyticInputImage. The library's callbacks cast their user pointer back to the engine and
 * turn bottom-up rows upright before reporting events and objects. AddZone keeps zones_ and
 * analyticsZones_ growing in step.
 */
#include "server/quorvane/quorvane_engine.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/base/date_text.h"
#include "core/base/module_info.h"
#include "server/engines/skipped_zones.h"
#include "server/quorvane/quorvane_library.h"
#include "video/pictures/image_helpers.h"

namespace ostravix {
namespace {

// Library results of QRVAnalyticInputImage the engine acts on.
constexpr int32_t kPictureProcessed = QRV_ANALYTICS_PROCESSED;
constexpr int32_t kBackgroundLearning = QRV_ANALYTICS_NOT_READY;
// Status of an event without duration.
constexpr int32_t kEventInstant = 4;

// Saturates rather than wrapping: 3,000,000,000 becomes 2,147,483,647.
int32_t ClampToInt32(int64_t Value) {
  return int32_t(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A row of the bottom-up picture as a row from the top, and back: |Row - Height|.
int32_t FlipRow(int32_t Row, int32_t Height) {
  // Done in 64 bits so that a Row near the int32 minimum cannot overflow. For example, row 40 with
  // Height 240 gives 200.
  const int64_t d = int64_t{Row} - Height;
  return ClampToInt32(d < 0 ? -d : d);
}

// Both values must be nonzero because LibraryPoint divides by them.
bool HasReferenceSize(const TAnalyticsQuorvaneZone& Zone) { return Zone.XWidthRef != 0 && Zone.YHeightRef != 0; }

const TQRVAnalyticsEntries& Procs() { return AnalyticsLibrary().Procs(); }

}  // namespace

String TQuorvaneEngineZoneList::LocateRuleName(int32_t ID) const {
  for (const TAnalyticsQuorvaneZone& zone : *this) {
    if (zone.ID == ID) return zone.Name;
  }
  return {};
}

TAnalyticsEngineQuorvane::TAnalyticsEngineQuorvane() : TAnalyticsEngine(atQuorvane) {}

TAnalyticsEngineQuorvane::~TAnalyticsEngineQuorvane() {
  // handle_ stays nullptr when Initialize never created an instance, so nothing is destroyed then.
  if (IsAnalyticsLibraryLoaded() && handle_ != nullptr) Procs().QRVAnalyticsDestroy(handle_);
}

TAnalyticsEngineConfigurationDataQuorvane& TAnalyticsEngineQuorvane::QuorvaneData() const {
  return static_cast<TAnalyticsEngineConfigurationDataQuorvane&>(*Configuration());
}

// Example: (160, 60) on a 640 x 480 drawing gives x = 160*320/640 = 80 and y = 60*240/480 - 240 =
// -210, which becomes 210.
TQRVPoint TAnalyticsEngineQuorvane::LibraryPoint(const TPoint& Point, int32_t RefWidth, int32_t RefHeight) {
  // C++ division truncates toward zero, as the drawn coordinates' scaling requires.
  const int64_t x = int64_t{Point.X} * kWidth / RefWidth;
  const int64_t y = int64_t{Point.Y} * kHeight / RefHeight - kHeight;
  return {.X = ClampToInt32(x), .Y = ClampToInt32(y < 0 ? -y : y)};
}

// Example: 5 seconds gives 5000; 3,000,000 seconds clamps to 2,147,483,647.
int32_t TAnalyticsEngineQuorvane::AlarmMilliseconds(int32_t Seconds) { return ClampToInt32(int64_t{Seconds} * 1000); }

TAnalyticsEngineError TAnalyticsEngineQuorvane::Initialize(const TAnalyticsEngineConfigurationData* Data) {
  // dynamic_cast of a null pointer yields null, so a null Data throws here too.
  if (dynamic_cast<const TAnalyticsEngineConfigurationDataQuorvane*>(Data) == nullptr) {
    throw EInvalidConfigurationDataClass();
  }
  TAnalyticsEngineConfigurationDataQuorvane& config = QuorvaneData();
  // The record is stored before the library checks below, so it is kept even when Initialize
  // returns an error.
  config.Assign(*Data);
  if (!IsAnalyticsLibraryLoaded()) return aeLibraryNotInitialized;
  if (Initialized()) return aeAlreadyInitialized;

  // Overwritten with the analysis size. InputData compares incoming bitmaps against it, and
  // ReportObjects flips rows with it.
  config.Width = kWidth;
  config.Height = kHeight;
  if (!work_.SetSize(kWidth, kHeight, 24)) return aeLibraryError;
  // The engine itself is the user pointer that every callback casts back.
  handle_ = Procs().QRVAnalyticsCreate(this);
  if (handle_ == nullptr) return aeLibraryError;

  // Both lists are emptied because AddZone only appends.
  zones_.Clear();
  analyticsZones_.Clear();
  // Zeroed so that the first zone added sets the reported picture size.
  analyticsZones_.Width = analyticsZones_.Height = 0;
  Procs().SetSegmentationConfiguration(handle_, ObjectsCallback, kWidth, kHeight);

  // Face detection is used only when the library provides that entry.
  if (config.Data.FaceDetect.Active && Procs().ActivateFaceDetect != nullptr) {
    // The cascade beside the program; a Linux path needs no escaping or code-page change.
    const String cascade = GetApplicationFolder() + "FaceDetection.xml";
    Procs().ActivateFaceDetect(handle_, FaceCallback, cascade.c_str());
  }

  // Their points cannot be scaled; the session runs without them.
  TSkippedZones skipped("QRVAnalytics engine");
  // This loop only reports the zones it finds; ConfigureAbandonedObjects and
  // ConfigureRemovedObjects leave them out through their own HasReferenceSize check.
  for (const TAnalyticsQuorvaneZone& zone : config.Data.Zones.Zones) {
    const TAnalyticsQuorvaneRules& rules = zone.Rules;
    if ((rules.AbandonedObjectsRule.Active || rules.RemovedObjectsRule.Active) && !HasReferenceSize(zone)) {
      skipped.Add(zone.ID);
    }
  }
  skipped.Report();
  // Abandoned-object zones enter zones_ first. A zone with both rules active is added once by each
  // call.
  ConfigureAbandonedObjects();
  ConfigureRemovedObjects();
  SetInitialized();
  return aeOK;
}

std::vector<TQRVPoint> TAnalyticsEngineQuorvane::AddZone(const TAnalyticsQuorvaneZone& Zone) {
  zones_.Add(Zone);
  auto shown = std::make_unique<TAnalyticsZone>();
  Zone.SaveToAnalyticsZone(shown.get());
  analyticsZones_.Add(std::move(shown));
  // The reported zone list takes the reference size of the first zone added.
  if (analyticsZones_.Width == 0 || analyticsZones_.Height == 0) {
    analyticsZones_.Width = Zone.XWidthRef;
    analyticsZones_.Height = Zone.YHeightRef;
  }
  std::vector<TQRVPoint> points;
  points.reserve(Zone.Points.size());
  for (const TPoint& p : Zone.Points) points.push_back(LibraryPoint(p, Zone.XWidthRef, Zone.YHeightRef));
  return points;
}

void TAnalyticsEngineQuorvane::ConfigureAbandonedObjects() {
  // Moving an inner vector while the outer one grows keeps its buffer, so each record's Points
  // pointer stays valid until the library call below returns.
  std::vector<std::vector<TQRVPoint>> points;  // owns what the records point at
  std::vector<TQRVAnalyticsAbandonedObjectsZonePoints> records;
  for (const TAnalyticsQuorvaneZone& zone : QuorvaneData().Data.Zones.Zones) {
    const TAnalyticsQuorvaneRuleAbandonedObjects& rule = zone.Rules.AbandonedObjectsRule;
    if (!rule.Active || !HasReferenceSize(zone)) continue;
    points.push_back(AddZone(zone));
    TQRVAnalyticsAbandonedObjectsZonePoints record{};  // ObjectSize all zero: the library's limits
    record.ZoneID = zone.ID;
    record.AlarmTime = AlarmMilliseconds(rule.AbandonedObjectsTime);
    record.Intersect = rule.IntersectArea ? 1 : 0;
    record.PointsCount = int32_t(points.back().size());
    record.Points = points.back().data();
    records.push_back(record);
  }
  // With no qualifying zone, foreign-object detection is never activated.
  if (records.empty()) return;
  Procs().ActivateForeignObjects(handle_);
  Procs().SetForeignObjectsConfiguration(handle_, records.data(), int32_t(records.size()),
                                         ZoneEventCallback<TAnalyticsEventAbandonedObject>);
}

void TAnalyticsEngineQuorvane::ConfigureRemovedObjects() {
  std::vector<std::vector<TQRVPoint>> points;
  std::vector<TQRVAnalyticsRemovedObjectsZonePoints> records;
  for (const TAnalyticsQuorvaneZone& zone : QuorvaneData().Data.Zones.Zones) {
    const TAnalyticsQuorvaneRuleRemovedObjects& rule = zone.Rules.RemovedObjectsRule;
    if (!rule.Active || !HasReferenceSize(zone)) continue;
    points.push_back(AddZone(zone));
    records.push_back({.ZoneID = zone.ID,
                       .AlarmTime = AlarmMilliseconds(rule.AlarmTime),
                       .PointsCount = int32_t(points.back().size()),
                       .Points = points.back().data()});
  }
  if (records.empty()) return;
  // These two entries are checked for null, so a library without them still initializes, only
  // without removed-object detection.
  if (Procs().ActivateMissingObjects != nullptr) Procs().ActivateMissingObjects(handle_);
  if (Procs().SetMissingObjectsConfiguration != nullptr) {
    Procs().SetMissingObjectsConfiguration(handle_, records.data(), int32_t(records.size()),
                                           ZoneEventCallback<TAnalyticsEventRemovedObject>);
  }
}

TAnalyticsEngineError TAnalyticsEngineQuorvane::InputData(TAnalyticsInputData& Data) {
  if (!IsAnalyticsLibraryLoaded()) return aeLibraryNotInitialized;
  if (!Initialized()) return aeNotInitialized;
  if (Data.Bitmap == nullptr) return aeInvalidBitmap;
  const TFastDIB& input = *Data.Bitmap;
  const TAnalyticsEngineConfigurationDataQuorvane& config = QuorvaneData();
  if (input.Width() == config.Width && input.AbsHeight() == config.Height) {
    input.Draw(work_, 0, 0);  // upright in either row order
  } else {
    // Resampling to the fixed work size is needed because the library analyses only 320 x 240.
    ResampleBitmap(input, work_, 1);
  }
  // A throw from the library or from the reporting stops here, and the call still returns aeOK.
  try {
    // The library takes height before width.
    switch (Procs().QRVAnalyticInputImage(handle_, work_.Bits(), work_.AbsHeight(), work_.Width())) {
      case kPictureProcessed:
        // Zones are reported only for processed pictures.
        DoZones(analyticsZones_);
        SetStatus(kAnalyticsEngineStatusProcessing);
        break;
      case kBackgroundLearning:
        SetStatus(kAnalyticsEngineStatusNotReady);
        break;
      // Any other result reports nothing and leaves the status unchanged.
      default:
        break;
    }
  } catch (...) {
    // The frame still counts as processed; the status stays as it was.
  }
  return aeOK;
}

void TAnalyticsEngineQuorvane::ObjectsCallback(void* User, const TQRVAnalyticsObjectsInformation* Objects,
                                               int32_t Count) {
  // Nothing may unwind into the library.
  try {
    static_cast<TAnalyticsEngineQuorvane*>(User)->ReportObjects(Objects, Count);
  } catch (...) {
  }
}

template <class Event>
void TAnalyticsEngineQuorvane::ZoneEventCallback(void* User, int32_t A, int32_t B, int32_t C, int32_t D,
                                                 int32_t ZoneID) {
  try {
    auto* engine = static_cast<TAnalyticsEngineQuorvane*>(User);
    // The name is empty when no handed zone has that ID.
    engine->ReportEvent<Event>(A, B, C, D, engine->zones_.LocateRuleName(ZoneID));
  } catch (...) {
  }
}

void TAnalyticsEngineQuorvane::FaceCallback(void* User, int32_t A, int32_t B, int32_t C, int32_t D) {
  try {
    // Face events belong to no zone, so they carry an empty name.
    static_cast<TAnalyticsEngineQuorvane*>(User)->ReportEvent<TAnalyticsEventFaceDetection>(A, B, C, D, String());
  } catch (...) {
  }
}

void TAnalyticsEngineQuorvane::ReportObjects(const TQRVAnalyticsObjectsInformation* Objects, int32_t Count) {
  TAnalyticsObjectsList list;
  const TAnalyticsEngineConfigurationDataQuorvane& config = QuorvaneData();
  list.Width = config.Width;
  list.Height = config.Height;
  // A null Objects or a Count of zero or less reports an empty list.
  for (int32_t i = 0; Objects != nullptr && i < Count; ++i) {
    auto object = std::make_unique<TAnalyticsObject>();
    const TQRVRect& box = Objects[i].ObjectPosition;
    // Each edge is flipped against the configured height, and the library's Bottom becomes the
    // upright Top.
    object->Position = {.Left = box.Left,
                        .Top = FlipRow(box.Bottom, config.Height),
                        .Right = box.Right,
                        .Bottom = FlipRow(box.Top, config.Height)};
    list.Add(std::move(object));
  }
  DoObjects(list);
}

template <class Event>
void TAnalyticsEngineQuorvane::ReportEvent(int32_t A, int32_t B, int32_t C, int32_t D, const String& ZoneName) {
  Event event;
  // Wraps as the counter's 32 bits do rather than overflowing.
  eventCounter_ = int32_t(uint32_t(eventCounter_) + 1u);
  event.ID = eventCounter_;
  event.StartTime = event.EndTime = Now();
  event.ZoneName = ZoneName;
  event.Status = kEventInstant;
  // Events are flipped against the work picture's height. After Initialize this equals the
  // configured height that objects use, 240.
  const int32_t height = work_.AbsHeight();
  event.FRect = {.Left = A, .Top = FlipRow(B, height), .Right = C, .Bottom = FlipRow(D, height)};
  event.SetBitmap(work_);  // without the JPEG codec library the event goes without a picture
  DoEvent(event);
}

}  // namespace ostravix

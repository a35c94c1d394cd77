/*
 * Drives one SDK channel per engine. Initialize takes a free id from the pool, opens the channel
 * and sends the configuration in a fixed order. InputData turns each picture into the SDK's
 * layout, calls VCA5Process and hands the returned metadata to reader_, which calls back into this
 * engine's TVCAMetadataTarget overrides. The destructor closes the channel and returns its id.
 */
#include "server/vca/vca_engine.h"

#include <algorithm>

#include "server/engines/skipped_zones.h"
#include "server/vca/vca_channel_ids.h"
#include "server/vca/vca_library.h"
#include "video/pictures/image_helpers.h"

namespace ostravix {

TAnalyticsEngineVCA::TAnalyticsEngineVCA()
    : TAnalyticsEngine(atVCA), clock_(&SystemVCAClock()), metadata_(VCA5_METADATA_SIZE), reader_(*this) {}

// Returns early when no channel was ever opened (channel_ is still -1), so an engine that never
// initialized makes no SDK call.
TAnalyticsEngineVCA::~TAnalyticsEngineVCA() {
  if (!VCALibraryLoaded() || channel_ < 0) return;
  if (const TVCA5Close close = VCALibrary().Procs().VCA5Close) close(uint32_t(channel_));
  // When the pool has already been freed, the id has nowhere to go back to and is dropped.
  if (TAnalyticsEngineVCAIDList* ids = AnalyticsEngineVCAIDs()) ids->Remove(channel_);
}

TAnalyticsEngineConfigurationDataVCA& TAnalyticsEngineVCA::VCAData() const {
  return static_cast<TAnalyticsEngineConfigurationDataVCA&>(*Configuration());
}

void TAnalyticsEngineVCA::Control(uint32_t Code, uintptr_t P1, uintptr_t P2, uintptr_t P3) const {
  VCALibrary().Procs().VCA5Control(uint32_t(channel_), Code, P1, P2, P3, 0);
}

TAnalyticsEngineError TAnalyticsEngineVCA::Initialize(const TAnalyticsEngineConfigurationData* Data) {
  if (Data == nullptr) throw EInvalidConfigurationDataClass();
  TAnalyticsEngineConfigurationDataVCA& config = VCAData();
  config.Assign(*Data);
  if (!VCALibraryLoaded()) return aeLibraryNotInitialized;
  if (Initialized()) return aeAlreadyInitialized;

  config.Width = kWidth;
  config.Height = kHeight;
  if (!work_.SetSize(kWidth, -kHeight, 24)) return aeLibraryError;

  // Channels exist only between the deferred initialization and finalization, which keep
  // the pool of their ids.
  TAnalyticsEngineVCAIDList* ids = AnalyticsEngineVCAIDs();
  if (ids == nullptr) return aeLibraryNotInitialized;
  const TVCAOpenRecord open = MakeVCAOpenRecord(kWidth, kHeight, engineByte_);
  // GetFreeID reserves the id in the same locked step, so two sessions opening at once cannot get
  // the same channel.
  const int32_t channel = ids->GetFreeID();
  if (VCALibrary().Procs().VCA5Open(uint32_t(channel), &open) == 0) {
    ids->Remove(channel);
    return aeLibraryError;
  }
  // Set only after a successful open, so the destructor closes only channels the SDK accepted.
  channel_ = channel;

  // The order matters: SendRules walks zones_, which SendZones fills, and SendCounters resolves
  // against rules_, which SendRules fills.
  SendClock();
  SendOptions();
  ControlRecord(VCA5_CALIBRATION, MakeVCACalibrationRecord(config.Data.CameraCalibration), kWidth, kHeight);
  ControlRecord(VCA5_TAMPER, MakeVCATamperRecord(config.Data.Tamper));
  SendClasses();
  SendZones();
  SendRules();
  SendCounters();
  SetInitialized();
  return aeOK;
}

void TAnalyticsEngineVCA::SendClock() const {
  // Local wall-clock seconds since 1970, truncated to 32 bits for the record.
  const TVCAClockRecord clock{.Seconds = uint32_t(FileTimeToUnixSeconds(clock_->LocalFileTime())), .Reserved = 0};
  ControlRecord(VCA5_SET_CLOCK, clock);
}

void TAnalyticsEngineVCA::SendOptions() const {
  const TAnalyticsVCAAdvanced& advanced = VCAData().Data.Advanced;
  Control(VCA5_SHAKE_CANCELLATION, advanced.Features.CameraShakeCancellation ? 1 : 0);
  Control(VCA5_RETRIGGER_TIME, uint32_t(advanced.Events.RetriggerTime));
  ControlRecord(VCA5_TRACKER, MakeVCATrackerRecord(advanced));
}

void TAnalyticsEngineVCA::SendClasses() {
  classes_.Clear();
  // Removes every class first, so classes_ ends up holding only the enabled classes, in the order
  // they were sent.
  Control(VCA5_REMOVE_CLASSES, VCA5_ALL);
  for (const TAnalyticsVCAClassObject& cls : VCAData().Data.ClassObjects.ClassObjects) {
    if (!cls.Enable) continue;
    const TVCAClassRecord record = MakeVCAClassRecord(cls);
    classes_.Add(cls);
    ControlRecord(VCA5_ADD_CLASS, record);
  }
}

void TAnalyticsEngineVCA::SendZones() {
  zones_.Clear();
  analyticsZones_.Clear();
  // Reset to 0 so that the reference size of the first shown zone becomes the list's size.
  analyticsZones_.Width = analyticsZones_.Height = 0;
  Control(VCA5_REMOVE_ZONES, VCA5_ALL);
  // Their points cannot be scaled; the session runs without them and their rules.
  TSkippedZones skipped("VCA engine");
  for (const TAnalyticsVCAZone& zone : VCAData().Data.Zones.Zones) {
    TVCAZoneRecord record;
    // A zone whose record cannot be made is left out of zones_, so SendRules never makes rules for
    // it.
    if (!MakeVCAZoneRecord(zone, kWidth, kHeight, record)) {
      skipped.Add(zone.ID);
      continue;
    }
    zones_.Add(zone);
    // Non-detection zones still reach the SDK and get rules, but they are not in the zone list
    // that clients see.
    if (zone.ZoneType != vztNonDetection) {
      auto shown = std::make_unique<TAnalyticsZone>();
      zone.SaveToAnalyticsZone(shown.get());
      analyticsZones_.Add(std::move(shown));
      if (analyticsZones_.Width == 0 || analyticsZones_.Height == 0) {
        analyticsZones_.Width = zone.XWidthRef;
        analyticsZones_.Height = zone.YHeightRef;
      }
    }
    ControlRecord(VCA5_ADD_ZONE, record);
  }
  skipped.Report();
}

void TAnalyticsEngineVCA::SendRules() {
  rules_.Clear();
  Control(VCA5_REMOVE_RULES, VCA5_ALL);
  for (const TAnalyticsVCAZone& zone : zones_) {
    // Rule ids run from 0 without a gap, so the next is the count.
    for (const TVCARule& rule : MakeVCAZoneRules(zone, rules_.Count())) {
      const int index = rules_.Add(rule);
      // Sends the copy stored in rules_, the same list the reader later looks rules up in.
      ControlRecord(VCA5_ADD_RULE, rules_[index]);
    }
  }
}

void TAnalyticsEngineVCA::SendCounters() {
  counters_.Clear();
  for (const TAnalyticsVCACounter& counter : VCAData().Data.Counters.Counters) {
    // Each counter is built against rules_, which is why SendCounters must run after SendRules.
    const int index = counters_.Add(MakeVCACounter(counter, rules_));
    ControlRecord(VCA5_ADD_COUNTER, counters_[index]);
  }
}

TAnalyticsEngineError TAnalyticsEngineVCA::InputData(TAnalyticsInputData& Data) {
  if (!VCALibraryLoaded()) return aeLibraryNotInitialized;
  if (!Initialized()) return aeNotInitialized;
  // The SDK reads a whole 360 x 240 picture: a bitmap of another size is refused rather
  // than read past.
  if (Data.Bitmap == nullptr || Data.Bitmap->Width() != kWidth || Data.Bitmap->AbsHeight() != kHeight) {
    return aeInvalidBitmap;
  }
  CopyBitmapOriented(*Data.Bitmap, work_, boTopDown);
  SwapRedBlue(work_);
  // The new picture makes any earlier event picture stale. VCAEventPicture rebuilds it only when
  // an event asks for it.
  eventPictureMade_ = false;

  const int64_t fileTime = clock_->LocalFileTime();
  uint32_t length = 0;
  // Zeroed before each call so that bytes a previous picture left past the new length are not read
  // as metadata.
  std::fill(metadata_.begin(), metadata_.end(), uint8_t(0));
  // A zero return means there is no metadata. Nothing is reported for that picture, and the call
  // still answers aeOK.
  if (VCALibrary().Procs().VCA5Process(uint32_t(channel_), work_.Bits(), &fileTime, &length, metadata_.data()) != 0) {
    reader_.Read(metadata_, length);
  }
  return aeOK;
}

const TFastDIB* TAnalyticsEngineVCA::VCAEventPicture() {
  // The SDK's picture has red and blue swapped; the events' JPEG shows the true colours.
  if (!eventPictureMade_) {
    CopyBitmapOriented(work_, eventPicture_, boTopDown);
    SwapRedBlue(eventPicture_);
    eventPictureMade_ = true;
  }
  return &eventPicture_;
}

void TAnalyticsEngineVCA::SetCounter(int32_t ID, uint32_t Value) {
  // Before Initialize there is no channel to send to.
  if (!Initialized()) return;
  const TAnalyticsVCACounters& counters = VCAData().Data.Counters;
  if (ID == -1) {
    for (const TAnalyticsVCACounter& counter : counters.Counters) {
      Control(VCA5_SET_COUNTER, uint32_t(counter.ID), Value);
    }
  } else if (counters.Locate(ID) >= 0) {
    Control(VCA5_SET_COUNTER, uint32_t(ID), Value);
  }
}

}  // namespace ostravix

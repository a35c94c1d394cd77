/*
 * AnalyticsInstance carries one stream's working images, background model and detectors.
 * InputImage checks the picture, sizes the working images on the first picture and copies the
 * padded rows in. It then blurs the picture, makes it grey and steps the background model. Only
 * once the model is ready does it clean the mask, build the motion image, hand private copies to
 * the detectors and run each active detector on its own interval. The detectors reach back through
 * DetectorHost for User, Relearn and the shared blob finder. SetSegmentationConfiguration must
 * come before pictures, or every picture reports kNotReady.
 */
#include "analytics-lib/analytics_instance.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>

#include "analytics-lib/analytics_clock.h"

namespace ostravix::analytics {
namespace {

constexpr int kMotionThreshold = 30;
constexpr int kSegmentationBlobs = 5;
constexpr double kSegmentationDivisor = 5.0;
constexpr int64_t kDetectorIntervalMs = 1000;
constexpr int64_t kFaceIntervalMs = 600;

// Negating INT32_MIN overflows, so every caller rejects that value before calling this; for
// example, -480 gives 480.
int Rows(int height) { return height < 0 ? -height : height; }

bool ValidSize(int width, int rows) { return width > 0 && width <= kMaxPictureSide && rows > 0 && rows <= kMaxPictureSide; }

// Runs the detector when at least intervalMs have passed since its last run.
template <class F>
void RunWhenDue(bool active, uint64_t& lastRun, int64_t intervalMs, F&& run) {
  // The unsigned difference is read as signed, e.g. lastRun 10000 and now 10600 give 600, which is
  // below 1000, so the run is skipped.
  if (!active || static_cast<int64_t>(NowMs() - lastRun) < intervalMs) return;
  run();
  // The time is read after the run, so the next interval counts from the run's end.
  lastRun = NowMs();
}

}  // namespace

AnalyticsInstance::AnalyticsInstance(void* user) : user_(user) {
  // Many sessions run on the server's scheduler threads at once; OpenCV's own thread
  // pool on top of them would only oversubscribe the machine.
  cv::setNumThreads(0);
}

void AnalyticsInstance::SetSegmentationConfiguration(int width, int height) {
  // A new model starts learning again, and pictures are only accepted at its size once the first
  // picture has fixed colour_.
  if (height == INT32_MIN || !ValidSize(width, Rows(height))) return;
  background_ = std::make_unique<BackgroundModel>(width, Rows(height));
}

void AnalyticsInstance::ActivateMissingObjects() {
  // Always replaces the detector, so any earlier zone configuration is lost and must be sent
  // again.
  missing_ = std::make_unique<MissingObjectsDetector>(*this);
  missingActive_ = true;
}

void AnalyticsInstance::SetMissingObjectsConfiguration(const TQRVAnalyticsRemovedObjectsZonePoints* zones, int count,
                                                       TQRVAnalyticsRemovedObjectCallback callback) {
  // missing_ exists whenever missingActive_ is set, since activation creates it first.
  if (missingActive_) missing_->Configure(zones, count, callback);
}

void AnalyticsInstance::ActivateForeignObjects() {
  if (foreignActive_) return;
  // An already active tracker keeps its tracks and zones.
  foreign_ = std::make_unique<ForeignObjectsTracker>(*this);
  foreignActive_ = true;
}

void AnalyticsInstance::SetForeignObjectsConfiguration(const TQRVAnalyticsAbandonedObjectsZonePoints* zones,
                                                       int count, TQRVAnalyticsAbandonedObjectCallback callback) {
  if (foreignActive_) foreign_->Configure(zones, count, callback);
}

void AnalyticsInstance::ActivateCameraTampering(TQRVAnalyticsCameraTamperingCallback callback) {
  tampering_ = std::make_unique<CameraTamperingDetector>(*this, callback);
  tamperingActive_ = true;
}

void AnalyticsInstance::ActivateFaceDetect(TQRVAnalyticsFaceCallback callback, const char* cascadePath) {
  // A null path becomes an empty string, which the Haar finder treats as unreadable, so face runs
  // then do nothing.
  ActivateFaceDetect(callback, std::make_unique<HaarFaceFinder>(cascadePath ? cascadePath : ""));
}

void AnalyticsInstance::ActivateFaceDetect(TQRVAnalyticsFaceCallback callback, std::unique_ptr<FaceFinder> finder) {
  // Starting the timer now holds the first face run back at least 600 ms.
  lastFaceRun_ = NowMs();
  face_ = std::make_unique<FaceDetector>(*this, callback, std::move(finder));
  faceActive_ = true;
}

void AnalyticsInstance::Relearn() {
  if (background_) background_->Relearn();
}

bool AnalyticsInstance::AcceptsSize(int width, int rows) const {
  if (!ValidSize(width, rows)) return false;
  // The first picture fixes the size; later pictures of another size are refused.
  if (!colour_.empty() && (colour_.cols != width || colour_.rows != rows)) return false;
  if (background_ && (background_->Width() != width || background_->Height() != rows)) return false;
  return true;
}

void AnalyticsInstance::CreateWorkingImages(int width, int rows) {
  colour_.create(rows, width, CV_8UC3);
  // Not Mat::zeros: OpenCV sets up its expression machinery lazily without a barrier.
  for (cv::Mat* image : {&grey_, &mask_, &trackerMask_, &spareMask_, &motion_, &faceMotion_}) {
    image->create(rows, width, CV_8UC1);
    image->setTo(0);
  }
}

void AnalyticsInstance::CopyPicture(const void* bits) {
  // Rows of 24-bit pixels are padded to 4 bytes, e.g. width 101 gives 303 bytes, rounded up to
  // 304.
  const size_t stride = (static_cast<size_t>(colour_.cols) * 3 + 3) & ~size_t{3};
  // Wraps the caller's buffer without copying; copyTo then fills colour_, which already has this
  // size and type.
  const cv::Mat source(colour_.rows, colour_.cols, CV_8UC3, const_cast<void*>(bits), stride);
  source.copyTo(colour_);
}

int AnalyticsInstance::InputImage(const void* bits, int height, int width) {
  if (!bits) return kNoPicture;
  if (height == INT32_MIN) return kNotReady;
  const int rows = Rows(height);
  if (!AcceptsSize(width, rows)) return kNotReady;
  if (colour_.empty()) {
    CreateWorkingImages(width, rows);
    // The detector timers start at the first picture, so none of them runs within its first
    // interval.
    lastMissingRun_ = lastTamperingRun_ = lastForeignRun_ = NowMs();
  }

  CopyPicture(bits);
  cv::GaussianBlur(colour_, colour_, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
  cv::cvtColor(colour_, grey_, cv::COLOR_BGR2GRAY);
  lastResult_ = background_ ? background_->Step(grey_, mask_) : BackgroundResult::NotConfigured;
  // Learning, the mean-forming picture and a missing model all stop here, before any detector
  // runs.
  if (lastResult_ != BackgroundResult::Ready) return kNotReady;

  // Three dilations then one erosion: fragments of one object merge, and the blobs end up grown.
  cv::dilate(mask_, mask_, cv::Mat(), cv::Point(-1, -1), 3);
  cv::erode(mask_, mask_, cv::Mat(), cv::Point(-1, -1), 1);
  background_->MotionStep(colour_, motion_, kMotionThreshold);
  // The tracker and the face detector get their own copies; the missing-objects and tampering
  // detectors read mask_ itself.
  motion_.copyTo(faceMotion_);
  mask_.copyTo(spareMask_);
  mask_.copyTo(trackerMask_);
  SegmentationSearch();
  RunDetectors();
  return kProcessed;
}

void AnalyticsInstance::SegmentationSearch() {
  // The search only counts blobs (no list), at most 5, each with a perimeter of at least (cols +
  // rows) / 5, e.g. 224 for 640 x 480. Finding none ends adapting; an open relearn window still
  // adapts.
  if (blobFinder_.Find(mask_, true, kSegmentationDivisor, kSegmentationBlobs, nullptr) == 0) {
    background_->StopAdapting();
  }
}

}  // namespace ostravix::analytics

namespace ostravix::analytics {

void AnalyticsInstance::RunDetectors() {
  // An alarm's Relearn only affects the background from the next picture, since this picture's
  // step is already done.
  RunWhenDue(foreignActive_, lastForeignRun_, kDetectorIntervalMs, [&] { foreign_->Run(trackerMask_); });
  RunWhenDue(missingActive_, lastMissingRun_, kDetectorIntervalMs, [&] { missing_->Run(mask_); });
  RunWhenDue(tamperingActive_, lastTamperingRun_, kDetectorIntervalMs, [&] { tampering_->Run(colour_, mask_); });
  RunWhenDue(faceActive_, lastFaceRun_, kFaceIntervalMs, [&] { face_->Run(colour_, faceMotion_); });
}

}  // namespace ostravix::analytics

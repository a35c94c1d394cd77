// One analytics instance: the working images, the background model and the detectors of
// one video stream, and the per-picture pipeline that drives them.
//
// Used by one thread at a time; instances share nothing. Callbacks run inside
// InputImage.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>

#include "analytics-lib/background_model.h"
#include "analytics-lib/blob_finder.h"
#include "analytics-lib/camera_tampering_detector.h"
#include "analytics-lib/detector_host.h"
#include "analytics-lib/face_detector.h"
#include "analytics-lib/foreign_objects_tracker.h"
#include "analytics-lib/missing_objects_detector.h"
#include "analytics-lib/qrv_analytics.h"

namespace ostravix::analytics {

// Largest picture side accepted, in pixels.
inline constexpr int kMaxPictureSide = 16384;

class AnalyticsInstance final : public DetectorHost {
public:
  static constexpr int kNoPicture = 0;
  static constexpr int kProcessed = 1;
  static constexpr int kNotReady = 4;

  explicit AnalyticsInstance(void* user);
  AnalyticsInstance(const AnalyticsInstance&) = delete;
  AnalyticsInstance& operator=(const AnalyticsInstance&) = delete;

  void* User() const override { return user_; }

  // One 24-bit picture, rows padded to 4 bytes; a negative height gives the same rows.
  // Returns kProcessed, kNotReady (learning, not configured, or a size other than the
  // first picture's or the model's), or kNoPicture for a null picture.
  int InputImage(const void* bits, int height, int width);

  // Creates the background model for width x |height| pixels (replacing any earlier one).
  void SetSegmentationConfiguration(int width, int height);

  void SetDetectionType(int type) { detectionType_ = type; }
  int DetectionType() const { return detectionType_; }

  // Activation makes a fresh detector (the abandoned-object tracker only when it is not
  // active); deactivation stops it running. Configuration of an inactive detector is
  // ignored.
  void ActivateMissingObjects();
  void DeactivateMissingObjects() { missingActive_ = false; }
  void SetMissingObjectsConfiguration(const TQRVAnalyticsRemovedObjectsZonePoints* zones, int count,
                                      TQRVAnalyticsRemovedObjectCallback callback);
  void ActivateForeignObjects();
  void DeactivateForeignObjects() { foreignActive_ = false; }
  void SetForeignObjectsConfiguration(const TQRVAnalyticsAbandonedObjectsZonePoints* zones, int count,
                                      TQRVAnalyticsAbandonedObjectCallback callback);
  void ActivateCameraTampering(TQRVAnalyticsCameraTamperingCallback callback);
  void DeactivateCameraTampering() { tamperingActive_ = false; }
  // The first face search comes at least 600 ms after activation. The cascade file is
  // read at the first face run, on the thread that feeds the pictures, not here.
  void ActivateFaceDetect(TQRVAnalyticsFaceCallback callback, const char* cascadePath);
  void ActivateFaceDetect(TQRVAnalyticsFaceCallback callback, std::unique_ptr<FaceFinder> finder);
  void DeactivateFaceDetect() { faceActive_ = false; }

  // Adapt the background now and for the next 5000 ms; the detectors call it after an
  // alarm.
  void Relearn() override;

  BlobFinder& Blobs() override { return blobFinder_; }
  const ForeignObjectsTracker* ForeignObjects() const { return foreign_.get(); }
  const BackgroundModel* Background() const { return background_.get(); }
  BackgroundResult LastResult() const { return lastResult_; }
  const cv::Mat& ColourPicture() const { return colour_; }
  const cv::Mat& Mask() const { return mask_; }
  const cv::Mat& MotionImage() const { return motion_; }

private:
  bool AcceptsSize(int width, int rows) const;
  void CreateWorkingImages(int width, int rows);
  void CopyPicture(const void* bits);
  void SegmentationSearch();
  void RunDetectors();

  void* user_;
  std::unique_ptr<BackgroundModel> background_;
  BackgroundResult lastResult_ = BackgroundResult::NotConfigured;
  BlobFinder blobFinder_;
  int detectionType_ = 0;

  std::unique_ptr<ForeignObjectsTracker> foreign_;
  std::unique_ptr<MissingObjectsDetector> missing_;
  std::unique_ptr<CameraTamperingDetector> tampering_;
  std::unique_ptr<FaceDetector> face_;
  bool foreignActive_ = false;
  bool missingActive_ = false;
  bool tamperingActive_ = false;
  bool faceActive_ = false;
  // Last runs, in milliseconds of the library's clock.
  uint64_t lastForeignRun_ = 0;
  uint64_t lastMissingRun_ = 0;
  uint64_t lastTamperingRun_ = 0;
  uint64_t lastFaceRun_ = 0;

  // Created on the first picture, at its size.
  cv::Mat colour_;       // 8-bit, 3 channels
  cv::Mat grey_;
  cv::Mat mask_;         // foreground
  cv::Mat trackerMask_;  // the abandoned-object tracker's copy of the mask
  cv::Mat spareMask_;
  cv::Mat motion_;
  cv::Mat faceMotion_;   // the face detector's copy of the motion image
};

}  // namespace ostravix::analytics

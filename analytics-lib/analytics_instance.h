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

namespace ostravix::analytics {

// Largest picture side accepted, in pixels.
inline constexpr int kMaxPictureSide = 16384;

class AnalyticsInstance {
public:
  static constexpr int kNoPicture = 0;
  static constexpr int kProcessed = 1;
  static constexpr int kNotReady = 4;

  explicit AnalyticsInstance(void* user);
  AnalyticsInstance(const AnalyticsInstance&) = delete;
  AnalyticsInstance& operator=(const AnalyticsInstance&) = delete;

  void* User() const { return user_; }

  // One 24-bit picture, rows padded to 4 bytes; a negative height gives the same rows.
  // Returns kProcessed, kNotReady (learning, not configured, or a size other than the
  // first picture's or the model's), or kNoPicture for a null picture.
  int InputImage(const void* bits, int height, int width);

  // Creates the background model for width x |height| pixels (replacing any earlier one).
  void SetSegmentationConfiguration(int width, int height);

  void SetDetectionType(int type) { detectionType_ = type; }
  int DetectionType() const { return detectionType_; }

  // Adapt the background now and for the next 5000 ms; the detectors call it after an
  // alarm.
  void Relearn();

  BlobFinder& Blobs() { return blobFinder_; }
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

  void* user_;
  std::unique_ptr<BackgroundModel> background_;
  BackgroundResult lastResult_ = BackgroundResult::NotConfigured;
  BlobFinder blobFinder_;
  int detectionType_ = 0;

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

// Finds frontal faces in an upright picture. The face detector reaches its cascade
// through this seam, so tests can hand it faces of their own.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <string>
#include <vector>

namespace ostravix::analytics {

class FaceFinder {
public:
  virtual ~FaceFinder() = default;
  // False when there is nothing to search with; the detector then does nothing.
  virtual bool Loaded() const = 0;
  // Face rectangles in upright coordinates (row 0 at the top).
  virtual std::vector<cv::Rect> Find(const cv::Mat& upright) = 0;
};

// OpenCV's Haar cascade: scale factor 1.1, 2 neighbours, Canny pruning, faces of at
// least 40 x 40 pixels.
class HaarFaceFinder final : public FaceFinder {
public:
  // A file that is missing or unreadable leaves the finder unloaded.
  explicit HaarFaceFinder(const std::string& cascadePath);
  bool Loaded() const override { return loaded_; }
  std::vector<cv::Rect> Find(const cv::Mat& upright) override;

private:
  cv::CascadeClassifier cascade_;
  bool loaded_ = false;
};

}  // namespace ostravix::analytics

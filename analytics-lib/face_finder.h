// Finds frontal faces in an upright picture. The face detector reaches its cascade
// through this seam, so tests can hand it faces of their own.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <string>
#include <utility>
#include <vector>

namespace ostravix::analytics {

class FaceFinder {
public:
  virtual ~FaceFinder() = default;
  // Readies what it searches with on the first call, on the thread that runs the
  // detector; false when there is nothing to search with (the detector then does nothing).
  virtual bool Ready() = 0;
  // Face rectangles in upright coordinates (row 0 at the top).
  virtual std::vector<cv::Rect> Find(const cv::Mat& upright) = 0;
};

// OpenCV's Haar cascade: scale factor 1.1, 2 neighbours, Canny pruning, faces of at
// least 40 x 40 pixels.
//
// The cascade is parsed at the first Ready(), not when the finder is made: the parse
// takes 10-20 ms, and the server configures its instances on the service thread that
// every client shares, while the searches run on each session's own thread.
class HaarFaceFinder final : public FaceFinder {
public:
  explicit HaarFaceFinder(std::string cascadePath) : path_(std::move(cascadePath)) {}
  // Loads the file once; a file that is missing or unreadable then leaves the finder
  // unloaded for good.
  bool Ready() override;
  std::vector<cv::Rect> Find(const cv::Mat& upright) override;

private:
  std::string path_;
  cv::CascadeClassifier cascade_;
  bool tried_ = false;
  bool loaded_ = false;
};

}  // namespace ostravix::analytics

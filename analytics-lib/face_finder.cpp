#include "analytics-lib/face_finder.h"

namespace ostravix::analytics {

bool HaarFaceFinder::Ready() {
  if (tried_) return loaded_;
  tried_ = true;
  try {
    loaded_ = !path_.empty() && cascade_.load(path_) && !cascade_.empty();
  } catch (const cv::Exception&) {
    loaded_ = false;
  }
  return loaded_;
}

std::vector<cv::Rect> HaarFaceFinder::Find(const cv::Mat& upright) {
  std::vector<cv::Rect> faces;
  if (loaded_) cascade_.detectMultiScale(upright, faces, 1.1, 2, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(40, 40));
  return faces;
}

}  // namespace ostravix::analytics

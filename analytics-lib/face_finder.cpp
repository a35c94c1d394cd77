#include "analytics-lib/face_finder.h"

namespace ostravix::analytics {

HaarFaceFinder::HaarFaceFinder(const std::string& cascadePath) {
  try {
    loaded_ = !cascadePath.empty() && cascade_.load(cascadePath) && !cascade_.empty();
  } catch (const cv::Exception&) {
    loaded_ = false;
  }
}

std::vector<cv::Rect> HaarFaceFinder::Find(const cv::Mat& upright) {
  std::vector<cv::Rect> faces;
  if (loaded_) cascade_.detectMultiScale(upright, faces, 1.1, 2, cv::CASCADE_DO_CANNY_PRUNING, cv::Size(40, 40));
  return faces;
}

}  // namespace ostravix::analytics

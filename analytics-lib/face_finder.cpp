#include "analytics-lib/face_finder.h"

#include <cstdio>

namespace ostravix::analytics {

namespace {

// OpenCV prints a line of its own for a file it cannot open; a missing cascade is no
// error of the library's, and each session with faces on would print it again.
bool Readable(const std::string& Path) {
  std::FILE* file = Path.empty() ? nullptr : std::fopen(Path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

bool HaarFaceFinder::Ready() {
  if (tried_) return loaded_;
  tried_ = true;
  try {
    loaded_ = Readable(path_) && cascade_.load(path_) && !cascade_.empty();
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

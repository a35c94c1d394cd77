#include "analytics-lib/face_detector.h"

#include <algorithm>

namespace ostravix::analytics {

void FaceDetector::Run(const cv::Mat& colour, const cv::Mat& motion) {
  if (!finder_ || !finder_->Ready()) return;
  if (host_.Blobs().Find(motion, false, 4.0, 1, nullptr) == 0) return;
  // Pictures arrive bottom-up; the cascade wants faces upright. A turned copy leaves the
  // picture as the other detectors see it.
  cv::flip(colour, upright_, 0);
  for (const cv::Rect& face : finder_->Find(upright_)) Report(face, colour.rows);
}

void FaceDetector::Report(const cv::Rect& face, int pictureHeight) {
  const int x0 = face.x;
  const int x1 = face.x + face.width;
  const int y0 = std::max(face.y - face.width / 3, 0);
  const int y1 = std::min(face.y + face.height + face.width / 5, pictureHeight);
  // Back to rows counted from the bottom: the upper edge first.
  if (callback_) callback_(host_.User(), x0, pictureHeight - y0, x1, pictureHeight - y1);
}

}  // namespace ostravix::analytics

#include "analytics-lib/blob_finder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace ostravix::analytics {

int BlobFinder::Find(const cv::Mat& binary, bool approximate, double divisor, int maxCount,
                     std::vector<Blob>* blobs) {
  if (blobs) blobs->clear();
  contours_.clear();
  cv::findContours(binary, contours_, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

  // The detectors act on the first blobs of the list, so the order is fixed here rather
  // than left to the contour scanner: by start point, last found first (descending row,
  // then descending column). That is the order OpenCV has always returned.
  std::sort(contours_.begin(), contours_.end(), [](const auto& a, const auto& b) {
    return a[0].y != b[0].y ? a[0].y > b[0].y : a[0].x > b[0].x;
  });

  const double minPerimeter = (binary.cols + binary.rows) / divisor;
  int taken = 0;
  for (const auto& contour : contours_) {
    if (taken >= maxCount) break;
    if (minPerimeter > cv::arcLength(contour, true)) continue;
    ++taken;
    if (!blobs) continue;
    if (approximate) {
      cv::approxPolyDP(contour, shape_, 2.0, true);
    } else {
      cv::convexHull(contour, shape_, true, true);
    }
    const cv::Rect box = cv::boundingRect(shape_);
    blobs->push_back({box, {box.x + box.width, box.y + box.height}});
  }
  return taken;
}

}  // namespace ostravix::analytics

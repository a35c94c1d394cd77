// Turns a binary image into blob boxes: external contours, a minimum-perimeter filter,
// then each contour's polygon approximation or convex hull and its upright box.
//
// One finder per instance; its contour storage is reused by every search. The image is
// not altered.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace ostravix::analytics {

struct Blob {
  cv::Rect box;       // X, Y, Width, Height in buffer rows
  cv::Point corner;   // (X + Width, Y + Height): the corner with the largest column and row
};

class BlobFinder {
public:
  // Contours shorter than (width + height) / divisor are dropped. Returns how many blobs
  // were taken, at most maxCount, in the scan's list order; fills blobs when given.
  int Find(const cv::Mat& binary, bool approximate, double divisor, int maxCount, std::vector<Blob>* blobs);

private:
  std::vector<std::vector<cv::Point>> contours_;
  std::vector<cv::Point> shape_;
};

}  // namespace ostravix::analytics

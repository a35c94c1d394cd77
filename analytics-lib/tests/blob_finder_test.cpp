/*
 * Checks BlobFinder::Find on 320 x 240 binary images holding filled squares and shapes. The tests
 * cover the count Find returns and which contours pass the perimeter minimum derived from the
 * image size and the third argument. They also check each blob's box and corner, the order of the
 * returned list, and that neither the input image nor old list contents are altered or kept.
 */
#include "analytics-lib/blob_finder.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace ostravix::analytics {
namespace {

cv::Mat Blank() { return cv::Mat::zeros(240, 320, CV_8UC1); }

// The square covers columns x..x+side−1, so its contour runs side − 1 pixels per edge, 4 × (side −
// 1) in all.
cv::Mat WithSquare(int x, int y, int side) {
  cv::Mat image = Blank();
  image(cv::Rect(x, y, side, side)).setTo(255);
  return image;
}

TEST(BlobFinderTest, PerimeterEqualToTheMinimumIsKeptAndOneBelowDropped) {
  // (320 + 240) / 20 = 28: an 8 x 8 square's contour is 4 x 7 = 28 long, a 7 x 7 one 24.
  BlobFinder finder;
  EXPECT_EQ(finder.Find(WithSquare(50, 50, 8), false, 20, 20, nullptr), 1);
  EXPECT_EQ(finder.Find(WithSquare(50, 50, 7), false, 20, 20, nullptr), 0);
}

TEST(BlobFinderTest, BoxAndCornerOfASquare) {
  BlobFinder finder;
  std::vector<Blob> blobs;
  for (bool approximate : {false, true}) {
    ASSERT_EQ(finder.Find(WithSquare(40, 60, 30), approximate, 20, 20, &blobs), 1);
    EXPECT_EQ(blobs[0].box, cv::Rect(40, 60, 30, 30));
    // The corner is the box's bottom-right, one past its last pixel: (40 + 30, 60 + 30).
    EXPECT_EQ(blobs[0].corner, cv::Point(70, 90));
  }
}

TEST(BlobFinderTest, ListStartsWithTheContourFoundLast) {
  cv::Mat image = Blank();
  image(cv::Rect(10, 10, 20, 20)).setTo(255);    // found first
  image(cv::Rect(200, 10, 20, 20)).setTo(255);   // same row, further right
  image(cv::Rect(100, 150, 20, 20)).setTo(255);  // lowest in the buffer: found last
  BlobFinder finder;
  std::vector<Blob> blobs;
  ASSERT_EQ(finder.Find(image, false, 20, 20, &blobs), 3);
  // The list reverses the order of finding, so the lowest square comes first.
  EXPECT_EQ(blobs[0].box.tl(), cv::Point(100, 150));
  EXPECT_EQ(blobs[1].box.tl(), cv::Point(200, 10));
  EXPECT_EQ(blobs[2].box.tl(), cv::Point(10, 10));
  // With 1 as the fourth argument only one blob comes back, the one at the head of the full list.
  ASSERT_EQ(finder.Find(image, false, 20, 1, &blobs), 1);
  EXPECT_EQ(blobs[0].box.tl(), cv::Point(100, 150));
}

TEST(BlobFinderTest, OnlyExternalContoursAndTheImageIsLeftAlone) {
  cv::Mat image = WithSquare(50, 50, 100);
  image(cv::Rect(70, 70, 60, 60)).setTo(0);     // a hole
  image(cv::Rect(90, 90, 20, 20)).setTo(255);   // an island inside the hole
  const cv::Mat before = image.clone();
  BlobFinder finder;
  std::vector<Blob> blobs;
  // The hole and the island inside it yield no blob of their own; only the outer boundary counts.
  ASSERT_EQ(finder.Find(image, false, 20, 20, &blobs), 1);
  EXPECT_EQ(blobs[0].box, cv::Rect(50, 50, 100, 100));
  EXPECT_EQ(cv::countNonZero(image != before), 0);
}

TEST(BlobFinderTest, HullAndApproximationCoverAnIrregularBlob) {
  cv::Mat image = Blank();
  const std::vector<cv::Point> l{{60, 40}, {80, 40}, {80, 100}, {140, 100}, {140, 120}, {60, 120}};
  // fillPoly also fills the outline's boundary pixels, so the shape spans columns 60..140 and rows
  // 40..120: 81 pixels each way.
  cv::fillPoly(image, std::vector<std::vector<cv::Point>>{l}, 255);
  BlobFinder finder;
  std::vector<Blob> blobs;
  for (bool approximate : {false, true}) {
    // The minimum perimeter here is (320 + 240) / 5 = 112, and the L's outline is far longer.
    ASSERT_EQ(finder.Find(image, approximate, 5, 5, &blobs), 1);
    EXPECT_EQ(blobs[0].box, cv::Rect(60, 40, 81, 81)) << approximate;
  }
}

TEST(BlobFinderTest, EmptyImageFindsNothing) {
  BlobFinder finder;
  std::vector<Blob> blobs{{cv::Rect(1, 1, 1, 1), {2, 2}}};
  // A stale entry in the list is cleared even when nothing is found.
  EXPECT_EQ(finder.Find(Blank(), true, 5, 5, &blobs), 0);
  EXPECT_TRUE(blobs.empty());
}

}  // namespace
}  // namespace ostravix::analytics

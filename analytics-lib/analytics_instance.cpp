#include "analytics-lib/analytics_instance.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>

#include "analytics-lib/analytics_clock.h"

namespace ostravix::analytics {
namespace {

constexpr int kMotionThreshold = 30;
constexpr int kSegmentationBlobs = 5;
constexpr double kSegmentationDivisor = 5.0;

int Rows(int height) { return height < 0 ? -height : height; }

bool ValidSize(int width, int rows) { return width > 0 && width <= kMaxPictureSide && rows > 0 && rows <= kMaxPictureSide; }

}  // namespace

AnalyticsInstance::AnalyticsInstance(void* user) : user_(user) {}

void AnalyticsInstance::SetSegmentationConfiguration(int width, int height) {
  if (height == INT32_MIN || !ValidSize(width, Rows(height))) return;
  background_ = std::make_unique<BackgroundModel>(width, Rows(height));
}

void AnalyticsInstance::Relearn() {
  if (background_) background_->Relearn();
}

bool AnalyticsInstance::AcceptsSize(int width, int rows) const {
  if (!ValidSize(width, rows)) return false;
  if (!colour_.empty() && (colour_.cols != width || colour_.rows != rows)) return false;
  if (background_ && (background_->Width() != width || background_->Height() != rows)) return false;
  return true;
}

void AnalyticsInstance::CreateWorkingImages(int width, int rows) {
  colour_.create(rows, width, CV_8UC3);
  for (cv::Mat* image : {&grey_, &mask_, &trackerMask_, &spareMask_, &motion_, &faceMotion_}) {
    *image = cv::Mat::zeros(rows, width, CV_8UC1);
  }
}

void AnalyticsInstance::CopyPicture(const void* bits) {
  const size_t stride = (static_cast<size_t>(colour_.cols) * 3 + 3) & ~size_t{3};
  const cv::Mat source(colour_.rows, colour_.cols, CV_8UC3, const_cast<void*>(bits), stride);
  source.copyTo(colour_);
}

int AnalyticsInstance::InputImage(const void* bits, int height, int width) {
  if (!bits) return kNoPicture;
  if (height == INT32_MIN) return kNotReady;
  const int rows = Rows(height);
  if (!AcceptsSize(width, rows)) return kNotReady;
  if (colour_.empty()) CreateWorkingImages(width, rows);

  CopyPicture(bits);
  cv::GaussianBlur(colour_, colour_, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
  cv::cvtColor(colour_, grey_, cv::COLOR_BGR2GRAY);
  lastResult_ = background_ ? background_->Step(grey_, mask_) : BackgroundResult::NotConfigured;
  if (lastResult_ != BackgroundResult::Ready) return kNotReady;

  cv::dilate(mask_, mask_, cv::Mat(), cv::Point(-1, -1), 3);
  cv::erode(mask_, mask_, cv::Mat(), cv::Point(-1, -1), 1);
  background_->MotionStep(colour_, motion_, kMotionThreshold);
  motion_.copyTo(faceMotion_);
  mask_.copyTo(spareMask_);
  mask_.copyTo(trackerMask_);
  SegmentationSearch();
  return kProcessed;
}

void AnalyticsInstance::SegmentationSearch() {
  if (blobFinder_.Find(mask_, true, kSegmentationDivisor, kSegmentationBlobs, nullptr) == 0) {
    background_->StopAdapting();
  }
}

}  // namespace ostravix::analytics

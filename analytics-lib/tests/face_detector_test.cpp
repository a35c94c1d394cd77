#include "analytics-lib/face_detector.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics-lib/tests/fake_host.h"
#include "analytics-lib/tests/synthetic_video.h"

namespace ostravix::analytics {
namespace {

using testing::Driver;
using testing::FakeHost;
using testing::Picture;
using testing::RecordBox;
using testing::Report;

// Hands out fixed faces and remembers what it was shown.
class FakeFaceFinder final : public FaceFinder {
public:
  struct Log {
    int calls = 0;
    cv::Mat lastPicture;
  };
  FakeFaceFinder(Log& log, std::vector<cv::Rect> faces, bool loaded = true)
      : log_(log), faces_(std::move(faces)), loaded_(loaded) {}
  bool Ready() override { return loaded_; }
  std::vector<cv::Rect> Find(const cv::Mat& upright) override {
    ++log_.calls;
    log_.lastPicture = upright.clone();
    return faces_;
  }

private:
  Log& log_;
  std::vector<cv::Rect> faces_;
  bool loaded_;
};

cv::Mat Motion(bool moving) {
  cv::Mat motion = cv::Mat::zeros(240, 320, CV_8UC1);
  if (moving) motion(cv::Rect(100, 100, 40, 40)).setTo(255);
  return motion;
}

class FaceDetectorTest : public ::testing::Test {
protected:
  FaceDetectorTest() { host_.user = &reports_; }

  FaceDetector Detector(std::vector<cv::Rect> faces, bool loaded = true) {
    return FaceDetector(host_, RecordBox, std::make_unique<FakeFaceFinder>(log_, std::move(faces), loaded));
  }

  FakeHost host_;
  std::vector<Report> reports_;
  FakeFaceFinder::Log log_;
  const cv::Mat colour_ = cv::Mat(240, 320, CV_8UC3, cv::Scalar(90, 90, 90));
};

TEST_F(FaceDetectorTest, BoxTakesInTheHeadAndCountsRowsFromTheBottom) {
  struct Case {
    cv::Rect face;
    Report reported;
  };
  const std::vector<Case> cases{
      {{100, 60, 30, 30}, {100, 190, 130, 144, 0}},  // y0 = 60 - 10 = 50, y1 = 90 + 6 = 96
      {{10, 5, 30, 30}, {10, 240, 40, 199, 0}},      // y0 = -5 is clipped to row 0
      {{10, 215, 30, 20}, {10, 35, 40, 0, 0}},        // y1 = 241 is clipped to the height
      {{0, 100, 61, 61}, {0, 160, 61, 67, 0}},       // 61 div 3 = 20, 61 div 5 = 12
  };
  for (const Case& c : cases) {
    reports_.clear();
    FaceDetector detector = Detector({c.face});
    detector.Run(colour_, Motion(true));
    ASSERT_EQ(reports_.size(), 1u) << c.face;
    EXPECT_EQ(reports_[0], c.reported) << c.face;
  }
}

TEST_F(FaceDetectorTest, EveryFaceIsReportedInOrder) {
  FaceDetector detector = Detector({{10, 10, 50, 50}, {200, 100, 40, 40}});
  detector.Run(colour_, Motion(true));
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].left, 10);
  EXPECT_EQ(reports_[1].left, 200);
}

TEST_F(FaceDetectorTest, WithoutMotionTheFinderIsNotCalled) {
  FaceDetector detector = Detector({{100, 60, 30, 30}});
  detector.Run(colour_, Motion(false));
  // A blob whose contour is below (320 + 240) / 4 = 140 pixels is no motion either.
  cv::Mat small = Motion(false);
  small(cv::Rect(10, 10, 30, 30)).setTo(255);  // contour 116
  detector.Run(colour_, small);
  EXPECT_EQ(log_.calls, 0);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FaceDetectorTest, UnloadedFinderIsNotCalled) {
  FaceDetector detector = Detector({{100, 60, 30, 30}}, false);
  detector.Run(colour_, Motion(true));
  EXPECT_EQ(log_.calls, 0);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FaceDetectorTest, FinderSeesThePictureUprightAndThePictureIsLeftAlone) {
  cv::Mat colour = colour_.clone();
  colour.row(0).setTo(cv::Scalar(255, 255, 255));  // bottom row of a bottom-up picture
  const cv::Mat before = colour.clone();
  FaceDetector detector = Detector({});
  detector.Run(colour, Motion(true));
  ASSERT_EQ(log_.calls, 1);
  EXPECT_EQ(log_.lastPicture.at<cv::Vec3b>(239, 0), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(log_.lastPicture.at<cv::Vec3b>(0, 0), cv::Vec3b(90, 90, 90));
  EXPECT_EQ(cv::norm(colour, before, cv::NORM_INF), 0.0);
}

TEST(HaarFaceFinderTest, MissingOrBrokenCascadeIsNotLoaded) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(HaarFaceFinder("/nonexistent/FaceDetection.xml").Ready());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a missing cascade is told of once per session";
  EXPECT_FALSE(HaarFaceFinder("").Ready());
  EXPECT_FALSE(HaarFaceFinder("/dev/null").Ready());
  EXPECT_TRUE(HaarFaceFinder(OSTRAVIX_PROGRAM_DIR "/FaceDetection.xml").Ready());
}

// The cascade the build installs at a path of the test's own, put there or taken away as
// the test goes.
class CascadeFile {
public:
  CascadeFile() {
    std::string folder = (std::filesystem::temp_directory_path() / "ostravix-cascade-XXXXXX").string();
    if (mkdtemp(folder.data()) != nullptr) folder_ = folder;
  }
  ~CascadeFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  CascadeFile(const CascadeFile&) = delete;
  CascadeFile& operator=(const CascadeFile&) = delete;

  bool Made() const { return !folder_.empty(); }
  std::string Path() const { return folder_ + "/FaceDetection.xml"; }
  void Set(bool there) {
    if (there) {
      std::filesystem::copy_file(OSTRAVIX_PROGRAM_DIR "/FaceDetection.xml", Path(),
                                 std::filesystem::copy_options::overwrite_existing);
    } else {
      std::filesystem::remove(Path());
    }
  }

private:
  std::string folder_;
};

// The finder is made where the session is configured and used where its pictures are
// fed: only its first Ready reads the file, and what it found then holds.
TEST(HaarFaceFinderTest, FileIsReadAtTheFirstReadyOnly) {
  struct Case {
    const char* name;
    bool atMaking, atFirstReady, atSecondReady;
    bool ready;
  };
  const Case cases[] = {
      {"put after the finder was made", false, true, true, true},
      {"taken away after the finder was made", true, false, true, false},
      {"missing at the first Ready, put later", false, false, true, false},
      {"taken away after the first Ready", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CascadeFile file;
    ASSERT_TRUE(file.Made());
    file.Set(c.atMaking);
    HaarFaceFinder finder(file.Path());
    file.Set(c.atFirstReady);
    EXPECT_EQ(finder.Ready(), c.ready);
    file.Set(c.atSecondReady);
    EXPECT_EQ(finder.Ready(), c.ready);
  }
}

// A picture that differs from the learned scene everywhere, so the motion gate opens on
// its first frame.
class FacePipelineTest : public ::testing::Test {
protected:
  FacePipelineTest() { driver_.ConfigureAndLearn(scene_); }

  Driver driver_{&reports_};
  std::vector<Report> reports_;
  FakeFaceFinder::Log log_;
  const Picture scene_{320, 240, 100};
};

TEST_F(FacePipelineTest, SearchesAtMostEvery600MsAndNotBefore600MsAfterActivation) {
  driver_.Instance().ActivateFaceDetect(RecordBox,
                                        std::make_unique<FakeFaceFinder>(log_, std::vector<cv::Rect>{{100, 60, 30, 30}}));
  // Motion on every frame: alternate two pictures far apart in grey.
  const Picture dark(320, 240, 20), light(320, 240, 220);
  std::vector<uint64_t> calls;
  const uint64_t activated = driver_.Clock().NowMs();
  for (int frame = 0; frame < 50; ++frame) {
    const int before = log_.calls;
    const uint64_t now = driver_.Clock().NowMs();
    driver_.Feed(frame % 2 ? dark : light);
    if (log_.calls != before) calls.push_back(now - activated);
  }
  EXPECT_EQ(calls, (std::vector<uint64_t>{600, 1200, 1800}));
  EXPECT_EQ(reports_.size(), 3u);
}

TEST_F(FacePipelineTest, MissingCascadeMeansNoSearchAndNoReport) {
  driver_.Instance().ActivateFaceDetect(RecordBox, "/nonexistent/FaceDetection.xml");
  const Picture dark(320, 240, 20), light(320, 240, 220);
  for (int frame = 0; frame < 50; ++frame) driver_.Feed(frame % 2 ? dark : light);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(FacePipelineTest, DeactivatedDetectorDoesNotSearch) {
  driver_.Instance().ActivateFaceDetect(RecordBox, std::make_unique<FakeFaceFinder>(log_, std::vector<cv::Rect>{}));
  driver_.Instance().DeactivateFaceDetect();
  const Picture dark(320, 240, 20), light(320, 240, 220);
  for (int frame = 0; frame < 50; ++frame) driver_.Feed(frame % 2 ? dark : light);
  EXPECT_EQ(log_.calls, 0);
}

// The face of a real photograph (opencv-doc's messi5.jpg) cropped and scaled into the
// 320 x 240 picture, bottom-up as the engine passes it; empty without the photograph.
Picture FacePicture() {
  Picture picture(320, 240, 0);
  const cv::Mat photo = cv::imread("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");
  if (photo.empty()) return Picture(0, 0, 0);
  cv::Mat upright;
  // The face is near (228, 94), 36 x 36 pixels: twice that, centred.
  cv::resize(photo(cv::Rect(166, 52, 160, 120)), upright, cv::Size(320, 240), 0, 0, cv::INTER_LINEAR);
  cv::flip(upright, picture.Mat(), 0);
  return picture;
}

// The frontal-face cascade the build installs, on a real face.
TEST_F(FacePipelineTest, RealCascadeFindsARealFace) {
  const Picture picture = FacePicture();
  ASSERT_GT(picture.Width(), 0) << "opencv-doc's sample photograph is missing";

  driver_.Instance().ActivateFaceDetect(RecordBox, OSTRAVIX_PROGRAM_DIR "/FaceDetection.xml");
  driver_.FeedFor(scene_, 600);
  driver_.Feed(picture);
  ASSERT_EQ(reports_.size(), 1u);
  const Report& face = reports_[0];
  // The face's box, about 72 pixels wide around column 160, extended to take in the head;
  // rows from the bottom, so the upper edge comes first and is the larger.
  EXPECT_NEAR((face.left + face.right) / 2, 160, 12);
  EXPECT_GT(face.right - face.left, 50);
  EXPECT_GT(face.top, face.bottom);
  EXPECT_NEAR((face.top + face.bottom) / 2, 240 - 120, 20);
}

// The instance reads the cascade at its first face run, not at activation, and once per
// activation.
class FaceCascadePipelineTest : public FacePipelineTest {
protected:
  void Activate() { driver_.Instance().ActivateFaceDetect(RecordBox, file_.Path().c_str()); }
  // Faces reported while the face and the scene take turns for 60 frames: motion on
  // every frame, and a face run every 15 frames, so at least one of them on the face.
  size_t FacesFound() {
    reports_.clear();
    for (int pair = 0; pair < 30; ++pair) {
      driver_.Feed(face_);
      driver_.Feed(scene_);
    }
    return reports_.size();
  }

  CascadeFile file_;
  const Picture face_ = FacePicture();
};

TEST_F(FaceCascadePipelineTest, FileAtTheFirstRunDecides) {
  ASSERT_TRUE(file_.Made());
  ASSERT_GT(face_.Width(), 0) << "opencv-doc's sample photograph is missing";
  file_.Set(false);
  Activate();
  file_.Set(true);  // after activation, before the first run
  EXPECT_GT(FacesFound(), 0u);

  Activate();
  file_.Set(false);  // there at activation, gone at the first run
  EXPECT_EQ(FacesFound(), 0u);
  file_.Set(true);  // a failed load holds until the next activation
  EXPECT_EQ(FacesFound(), 0u);

  Activate();
  EXPECT_GT(FacesFound(), 0u);
}

}  // namespace
}  // namespace ostravix::analytics

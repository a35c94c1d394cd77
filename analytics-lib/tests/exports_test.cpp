/*
 * Checks the library's C interface in two ways. Through dlopen of the built shared object, it
 * confirms that every name in kExports resolves and that one internal C++ symbol does not, then
 * drives create, configure, feed and destroy through the looked-up pointers. Linked directly, it
 * checks that every export accepts a null handle, that two handles keep separate state, and that
 * other detectors' settings leave the frame results alone. It also pins the field offsets and
 * sizes of the C records. Frame results are compared as raw codes: a handle given a segmentation
 * configuration returns 4 on its first two frames and 1 afterwards, while one without it returns 4
 * throughout.
 */
#include "analytics-lib/qrv_analytics.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "analytics-lib/tests/synthetic_video.h"

namespace ostravix::analytics {
namespace {

using testing::Picture;

// Every C entry point the shared object must export. The first test pins the count at 25, so a
// name dropped from this list fails there instead of quietly shrinking the check.
const std::vector<std::string> kExports{
    "QRVAnalyticsCreate",          "QRVAnalyticsDestroy",          "QRVAnalyticInputImage",
    "ActivateObjectCount",         "DeactivateObjectCount",        "ActivateMissingObjects",
    "DeactivateMissingObjects",    "ActivateForeignObjects",       "DeactivateForeignObjects",
    "ActivateCameraTampering",     "DeactivateCameraTampering",    "ActivateFlowControl",
    "DeactivateFlowControl",       "ActivateLoitering",            "DeactivateLoitering",
    "ActivateFaceDetect",          "DeactivateFaceDetect",         "SetDetectionType",
    "SetIluminationType",          "SetObjectCountConfiguration",  "SetForeignObjectsConfiguration",
    "SetMissingObjectsConfiguration", "SetFlowControlConfiguration", "SetLoiteringConfiguration",
    "SetSegmentationConfiguration",
};

// Owns one dlopen handle for the length of a test. RTLD_NOW makes loading fail at once if any
// undefined symbol cannot be resolved, and RTLD_LOCAL keeps the library's symbols out of the
// process-wide lookup. Callers assert Loaded before calling Find.
class SharedLibrary {
public:
  SharedLibrary() : handle_(dlopen(QRV_ANALYTICS_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
  ~SharedLibrary() {
    if (handle_) dlclose(handle_);
  }
  bool Loaded() const { return handle_ != nullptr; }
  // Casts the dlsym result to a pointer to F. The tests pass decltype of the header's
  // declarations, so calls through the pointer are checked against the header's prototypes.
  template <class F>
  F* Find(const char* name) const {
    return reinterpret_cast<F*>(dlsym(handle_, name));
  }

private:
  void* handle_;
};

TEST(ExportsTest, SharedLibraryExportsAllNames) {
  SharedLibrary lib;
  ASSERT_TRUE(lib.Loaded()) << dlerror();
  ASSERT_EQ(kExports.size(), 25u);
  for (const std::string& name : kExports) EXPECT_NE(lib.Find<void>(name.c_str()), nullptr) << name;
  // This C++ symbol of the library's internal class must not resolve, so only the plain C names
  // are visible from outside.
  EXPECT_EQ(lib.Find<void>("_ZN8ostravix9analytics17AnalyticsInstanceC1EPv"), nullptr);
}

TEST(ExportsTest, SharedLibraryCreatesAndDestroysInstances) {
  SharedLibrary lib;
  ASSERT_TRUE(lib.Loaded()) << dlerror();
  auto* create = lib.Find<decltype(QRVAnalyticsCreate)>("QRVAnalyticsCreate");
  auto* destroy = lib.Find<decltype(QRVAnalyticsDestroy)>("QRVAnalyticsDestroy");
  auto* input = lib.Find<decltype(QRVAnalyticInputImage)>("QRVAnalyticInputImage");
  auto* segmentation = lib.Find<decltype(SetSegmentationConfiguration)>("SetSegmentationConfiguration");
  int user = 0;
  QRVAnalyticsHandle h = create(&user);
  ASSERT_NE(h, nullptr);
  // A segmentation configuration at 320 x 240 with a null second argument prepares the instance,
  // and its first picture afterwards yields the not-ready code.
  segmentation(h, nullptr, 320, 240);
  const Picture scene(320, 240, 100);
  // Height comes before width here: 240 rows and 320 columns, while Picture takes width first.
  EXPECT_EQ(input(h, scene.Bits(), 240, 320), QRV_ANALYTICS_NOT_READY);
  // The pointer from dlsym answers a null handle with the no-picture code, the same code the
  // direct call gives in the next test.
  EXPECT_EQ(input(nullptr, scene.Bits(), 240, 320), QRV_ANALYTICS_NO_PICTURE);
  destroy(h);
}

TEST(ExportsTest, NullHandleMakesEveryExportANoOp) {
  const Picture scene(320, 240, 100);
  // These are real three-point zones, so each configuration call below has readable data, and a
  // no-op can only come from the null handle.
  const TQRVPoint points[3]{{0, 0}, {10, 0}, {10, 10}};
  TQRVAnalyticsAbandonedObjectsZonePoints abandoned{};
  abandoned.PointsCount = 3;
  abandoned.Points = points;
  // The aggregate order is zone ID 1, alarm time 0, PointsCount 3, then Points, which matches the
  // offsets checked in RecordLayouts.
  TQRVAnalyticsRemovedObjectsZonePoints removed{1, 0, 3, points};
  const TQRVRect rect{};

  EXPECT_EQ(QRVAnalyticInputImage(nullptr, scene.Bits(), 240, 320), QRV_ANALYTICS_NO_PICTURE);
  // With a null handle, tampering activation reports false instead of doing anything.
  EXPECT_FALSE(ActivateCameraTampering(nullptr, [](void*) {}));
  QRVAnalyticsDestroy(nullptr);
  ActivateObjectCount(nullptr);
  DeactivateObjectCount(nullptr);
  ActivateMissingObjects(nullptr);
  DeactivateMissingObjects(nullptr);
  ActivateForeignObjects(nullptr);
  DeactivateForeignObjects(nullptr);
  DeactivateCameraTampering(nullptr);
  ActivateFlowControl(nullptr);
  DeactivateFlowControl(nullptr);
  ActivateLoitering(nullptr);
  DeactivateLoitering(nullptr);
  ActivateFaceDetect(nullptr, nullptr, "FaceDetection.xml");
  DeactivateFaceDetect(nullptr);
  SetDetectionType(nullptr, 1);
  SetIluminationType(nullptr, 1);
  SetObjectCountConfiguration(nullptr, points, 3, &rect, &rect, nullptr);
  SetForeignObjectsConfiguration(nullptr, &abandoned, 1, nullptr);
  SetMissingObjectsConfiguration(nullptr, &removed, 1, nullptr);
  SetFlowControlConfiguration(nullptr, nullptr, 0, nullptr);
  SetLoiteringConfiguration(nullptr, nullptr, 0, nullptr);
  SetSegmentationConfiguration(nullptr, nullptr, 320, 240);
}

TEST(ExportsTest, TwoInstancesAreIndependent) {
  // The fake clock starts at 5000 ms and is installed for this scope, and frames are spaced 40 ms
  // apart, so the results do not depend on real time.
  FakeAnalyticsClock clock(5000);
  ScopedAnalyticsClock scoped(clock);
  int userA = 1, userB = 2;
  QRVAnalyticsHandle a = QRVAnalyticsCreate(&userA);
  QRVAnalyticsHandle b = QRVAnalyticsCreate(&userB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  const Picture scene(320, 240, 100);
  SetSegmentationConfiguration(a, nullptr, 320, 240);
  std::vector<int> resultsA, resultsB;
  for (int i = 0; i < 4; ++i) {
    resultsA.push_back(QRVAnalyticInputImage(a, scene.Bits(), 240, 320));
    resultsB.push_back(QRVAnalyticInputImage(b, scene.Bits(), 240, 320));
    clock.Advance(40);
  }
  // Handle a, which was configured, gives 4 at 5000 and 5040 ms and 1 from 5080 ms on. Handle b
  // saw the same pictures without a segmentation configuration and gives 4 on every frame.
  EXPECT_EQ(resultsA, (std::vector<int>{4, 4, 1, 1}));
  EXPECT_EQ(resultsB, (std::vector<int>{4, 4, 4, 4}));
  // b learns from its own first picture, not from a's.
  SetSegmentationConfiguration(b, nullptr, 320, 240);
  EXPECT_EQ(QRVAnalyticInputImage(b, scene.Bits(), 240, 320), 4);
  QRVAnalyticsDestroy(a);
  QRVAnalyticsDestroy(b);
}

TEST(ExportsTest, OtherExportsLeaveResultsAlone) {
  FakeAnalyticsClock clock(5000);
  ScopedAnalyticsClock scoped(clock);
  QRVAnalyticsHandle h = QRVAnalyticsCreate(nullptr);
  SetSegmentationConfiguration(h, nullptr, 320, 240);
  ActivateObjectCount(h);
  ActivateFlowControl(h);
  // Loitering activation returns true on a live handle. None of the other calls may change the 4,
  // 4, 1 sequence of an otherwise plain instance.
  EXPECT_TRUE(ActivateLoitering(h));
  SetDetectionType(h, 3);
  SetIluminationType(h, 2);
  const TQRVPoint points[3]{{0, 0}, {10, 0}, {10, 10}};
  const TQRVRect rect{0, 0, 10, 10};
  SetObjectCountConfiguration(h, points, 3, &rect, &rect, nullptr);
  SetFlowControlConfiguration(h, points, 1, nullptr);
  SetLoiteringConfiguration(h, points, 1, nullptr);
  const Picture scene(320, 240, 100);
  std::vector<int> results;
  for (int i = 0; i < 3; ++i) {
    results.push_back(QRVAnalyticInputImage(h, scene.Bits(), 240, 320));
    clock.Advance(40);
  }
  EXPECT_EQ(results, (std::vector<int>{4, 4, 1}));
  QRVAnalyticsDestroy(h);
}

TEST(ExportsTest, RecordLayouts) {
  // The original's 4-byte pointers become 8 bytes; every field before them keeps its
  // offset.
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, ZoneID), 0u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, AlarmTime), 4u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, Intersect), 8u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, ObjectSize), 12u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, ObjectSize.Max), 12u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, ObjectSize.Min), 28u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, PointsCount), 44u);
  EXPECT_EQ(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, Points), 48u);
  // PointsCount ends at 48, which is already 8-aligned, so Points follows without padding and the
  // record is 56 bytes long.
  EXPECT_EQ(sizeof(TQRVAnalyticsAbandonedObjectsZonePoints), 56u);
  EXPECT_EQ(offsetof(TQRVAnalyticsRemovedObjectsZonePoints, AlarmTime), 4u);
  EXPECT_EQ(offsetof(TQRVAnalyticsRemovedObjectsZonePoints, PointsCount), 8u);
  // PointsCount ends at 12. The pointer is aligned up to 16, which leaves 4 padding bytes, and the
  // record ends at 24.
  EXPECT_EQ(offsetof(TQRVAnalyticsRemovedObjectsZonePoints, Points), 16u);
  EXPECT_EQ(sizeof(TQRVAnalyticsRemovedObjectsZonePoints), 24u);
  EXPECT_EQ(sizeof(TQRVAnalyticsObjectsInformation), 16u);
  // Bottom at offset 12 makes it the fourth of four 4-byte fields. ObjectSize's Max and Min are
  // 16-byte rects of this kind, which is why they sit at 12 and 28.
  EXPECT_EQ(offsetof(TQRVRect, Bottom), 12u);
  EXPECT_EQ(sizeof(TQRVPoint), 8u);
}

}  // namespace
}  // namespace ostravix::analytics

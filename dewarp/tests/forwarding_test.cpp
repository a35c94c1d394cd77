// The exported functions against a recording camera interface: each reaches its method
// (the overload its suffix names) with every argument unchanged and answers the method's
// result unchanged; a null handle and an exception never cross the interface.
#include "dewarp/qrv_dewarp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "dewarp/tests/recording_camera_interface.h"

namespace {

using recording::Arg;
using recording::TheLog;

// Arguments no two of which are alike: pointers to distinct places, and floats whose bit
// patterns any conversion on the way would change (a signalling NaN, a NaN with a payload,
// negative zero, the smallest subnormal, infinities, odd fractions).
char kPlaces[8];
// Each k gives a different address inside kPlaces, so two pointer arguments that got swapped or
// merged on the way show up as a mismatch in the recorded call.
template <class T>
T* Place(int k) {
  return reinterpret_cast<T*>(&kPlaces[k]);
}
const IMV_Buffer* const kInput = Place<const IMV_Buffer>(0);
const IMV_Buffer* const kOutput = Place<const IMV_Buffer>(1);
const char* const kName = Place<const char>(2);
uint32_t* const kNumber = Place<uint32_t>(3);
int32_t* const kId = Place<int32_t>(4);
const int32_t* const kXs = Place<const int32_t>(5);
const int32_t* const kYs = Place<const int32_t>(6);
// Three distinct float addresses serve as the output parameters, so their order can be checked as
// well.
float kSlots[3];
float* const kA = &kSlots[0];
float* const kB = &kSlots[1];
float* const kC = &kSlots[2];

constexpr uint32_t kFloatBits[] = {0x7FA00001, 0xFFC0BEEF, 0x80000000, 0x00000001, 0x7F7FFFFF, 0xFF800000,
                                   0x3F800001, 0xC2B40000, 0x43340000, 0x00800000, 0x3EAAAAAB, 0xBF7FFFFF};
// std::bit_cast copies the bit pattern without any arithmetic conversion, so the float handed to
// an export carries exactly kFloatBits[k].
float F(int k) { return std::bit_cast<float>(kFloatBits[k]); }

// name is both the expected export and the test's name; call widens every result to uint64_t so
// that statuses and text pointers compare alike; answersText marks the one case whose result is a
// pointer.
struct ForwardCase {
  const char* name;
  std::function<uint64_t(QRVDewarpHandle)> call;
  recording::Call expected;
  bool answersText = false;
};

// Makes gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

using H = QRVDewarpHandle;

// Several cases pass their pointers or floats in a rotated order, e.g. kYs before kXs or kC, kB,
// kA, so a forwarder that swapped two parameters would not match by chance; ShowRectangleSurface's
// true is expected as 1.
const ForwardCase kCases[] = {
    {"GetErrorString", [](H h) { return Arg(GetErrorString(h, -77)); }, {"GetErrorString", {Arg(-77)}}, true},
    {"SetVideoParams", [](H h) { return SetVideoParams(h, kInput, kOutput, 24, 0xFFFFFFFE, 3); },
     {"SetVideoParams", {Arg(kInput), Arg(kOutput), 24, 0xFFFFFFFE, 3}}},
    {"SetInputVideoParams", [](H h) { return SetInputVideoParams(h, kInput); },
     {"SetInputVideoParams", {Arg(kInput)}}},
    {"SetOutputVideoParams", [](H h) { return SetOutputVideoParams(h, kOutput); },
     {"SetOutputVideoParams", {Arg(kOutput)}}},
    {"SetLens", [](H h) { return SetLens(h, kName); }, {"SetLens", {Arg(kName)}}},
    {"SetCameraPosition", [](H h) { return SetCameraPosition(h, 0x80000001); },
     {"SetCameraPosition", {0x80000001}}},
    {"GetCameraPosition", [](H h) { return GetCameraPosition(h, kNumber); }, {"GetCameraPosition", {Arg(kNumber)}}},
    {"SetViewType", [](H h) { return SetViewType(h, 5); }, {"SetViewType", {5}}},
    {"GetViewType", [](H h) { return GetViewType(h, kNumber); }, {"GetViewType", {Arg(kNumber)}}},
    {"SetProjectionType", [](H h) { return SetProjectionType(h, 7, kA); },
     {"SetProjectionType", {7, Arg(kA)}}},
    {"GetProjectionType", [](H h) { return GetProjectionType(h, kNumber, kB); },
     {"GetProjectionType", {Arg(kNumber), Arg(kB)}}},
    {"SetFiltering", [](H h) { return SetFiltering(h, 9); }, {"SetFiltering", {9}}},
    {"CheckCameraType", [](H h) { return CheckCameraType(h, kInput, 32); },
     {"CheckCameraType", {Arg(kInput), 32}}},
    {"Update", [](H h) { return Update(h); }, {"Update", {}}},
    {"SetPosition", [](H h) { return SetPosition(h, kA, kB, kC, 41, 42); },
     {"SetPosition", {Arg(kA), Arg(kB), Arg(kC), 41, 42}}},
    {"GetPosition", [](H h) { return GetPosition(h, kC, kB, kA, 43); },
     {"GetPosition", {Arg(kC), Arg(kB), Arg(kA), 43}}},
    {"SetZoomLimits", [](H h) { return SetZoomLimits(h, F(0), F(1)); },
     {"SetZoomLimits", {Arg(F(0)), Arg(F(1))}}},
    {"GetZoomLimits", [](H h) { return GetZoomLimits(h, kB, kA); }, {"GetZoomLimits", {Arg(kB), Arg(kA)}}},
    {"GetPositionFrom3D", [](H h) { return GetPositionFrom3D(h, F(2), F(3), F(4), kA, kC); },
     {"GetPositionFrom3D", {Arg(F(2)), Arg(F(3)), Arg(F(4)), Arg(kA), Arg(kC)}}},
    {"Get3DFromPosition", [](H h) { return Get3DFromPosition(h, F(5), F(6), kC, kA, kB); },
     {"Get3DFromPosition", {Arg(F(5)), Arg(F(6)), Arg(kC), Arg(kA), Arg(kB)}}},
    {"GetPositionFromInputVideoPoint", [](H h) { return GetPositionFromInputVideoPoint(h, -5, 70000, kA, kB); },
     {"GetPositionFromInputVideoPoint", {Arg(-5), Arg(70000), Arg(kA), Arg(kB)}}},
    {"GetPositionFromOutputVideoPoint",
     [](H h) { return GetPositionFromOutputVideoPoint(h, INT32_MAX, INT32_MIN, kB, kA); },
     {"GetPositionFromOutputVideoPoint", {Arg(INT32_MAX), Arg(INT32_MIN), Arg(kB), Arg(kA)}}},
    {"GetPositionFromInputVideoPolygon_1",
     [](H h) { return GetPositionFromInputVideoPolygon_1(h, 4097, kXs, kYs, kA, kB, kC); },
     {"GetPositionFromInputVideoPolygon_1", {Arg(4097), Arg(kXs), Arg(kYs), Arg(kA), Arg(kB), Arg(kC)}}},
    {"GetPositionFromInputVideoPolygon_2",
     [](H h) { return GetPositionFromInputVideoPolygon_2(h, -3, kYs, kXs, 640, 480, kC, kB, kA); },
     {"GetPositionFromInputVideoPolygon_2",
      {Arg(-3), Arg(kYs), Arg(kXs), Arg(640), Arg(480), Arg(kC), Arg(kB), Arg(kA)}}},
    {"GetPositionFromOutputVideoPolygon_1",
     [](H h) { return GetPositionFromOutputVideoPolygon_1(h, 3, kXs, kYs, kB, kC, kA); },
     {"GetPositionFromOutputVideoPolygon_1", {Arg(3), Arg(kXs), Arg(kYs), Arg(kB), Arg(kC), Arg(kA)}}},
    {"GetPositionFromOutputVideoPolygon_2",
     [](H h) { return GetPositionFromOutputVideoPolygon_2(h, 5, kXs, kYs, -1, 0, kA, kC, kB); },
     {"GetPositionFromOutputVideoPolygon_2",
      {Arg(5), Arg(kXs), Arg(kYs), Arg(-1), Arg(0), Arg(kA), Arg(kC), Arg(kB)}}},
    {"AddRectangleSurface", [](H h) { return AddRectangleSurface(h, kOutput, kId); },
     {"AddRectangleSurface", {Arg(kOutput), Arg(kId)}}},
    {"RemoveRectangleSurface", [](H h) { return RemoveRectangleSurface(h, -9); },
     {"RemoveRectangleSurface", {Arg(-9)}}},
    {"ShowRectangleSurface", [](H h) { return ShowRectangleSurface(h, 12, true); },
     {"ShowRectangleSurface", {Arg(12), 1}}},
    {"SetRectangleSurfaceInputBuffer", [](H h) { return SetRectangleSurfaceInputBuffer(h, 13, kInput); },
     {"SetRectangleSurfaceInputBuffer", {Arg(13), Arg(kInput)}}},
    {"SetRectangleSurfacePosition_1",
     [](H h) { return SetRectangleSurfacePosition_1(h, 14, F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7)); },
     {"SetRectangleSurfacePosition_1",
      {Arg(14), Arg(F(0)), Arg(F(1)), Arg(F(2)), Arg(F(3)), Arg(F(4)), Arg(F(5)), Arg(F(6)), Arg(F(7))}}},
    {"SetRectangleSurfacePosition_2",
     [](H h) {
       // The floats run from F(11) down to F(0), so every one of the twelve positions gets a
       // different bit pattern from its neighbours.
       return SetRectangleSurfacePosition_2(h, 15, F(11), F(10), F(9), F(8), F(7), F(6), F(5), F(4), F(3), F(2), F(1),
                                            F(0));
     },
     {"SetRectangleSurfacePosition_2",
      {Arg(15), Arg(F(11)), Arg(F(10)), Arg(F(9)), Arg(F(8)), Arg(F(7)), Arg(F(6)), Arg(F(5)), Arg(F(4)), Arg(F(3)),
       Arg(F(2)), Arg(F(1)), Arg(F(0))}}},
};

class Forwarder : public testing::TestWithParam<ForwardCase> {
protected:
  // Calls is cleared after NewInterface, so the log holds only the call under test.
  void SetUp() override {
    recording::Reset();
    handle_ = NewInterface();
    ASSERT_NE(handle_, nullptr);
    TheLog().Calls.clear();
  }
  // When SetUp's assert fails, handle_ is still null, and DeleteInterface ignores null.
  void TearDown() override { DeleteInterface(handle_); }

  QRVDewarpHandle handle_ = nullptr;
};

TEST_P(Forwarder, PassesEveryArgumentAndTheResultUnchanged) {
  const ForwardCase& c = GetParam();
  static const char kText[] = "recorded text";
  // The status varies with the argument count, e.g. Update gives 0xC0DE0000 and SetVideoParams
  // 0xC0DE0005, so it cannot be mistaken for the library's own codes 1 and 9.
  TheLog().Status = 0xC0DE0000u + uint32_t(c.expected.Args.size());
  TheLog().Text = kText;
  const uint64_t result = c.call(handle_);
  ASSERT_EQ(TheLog().Calls.size(), 1u);
  EXPECT_EQ(TheLog().Calls[0], c.expected);
  EXPECT_EQ(TheLog().LastObject, handle_);
  // For GetErrorString the pointer itself must match kText, which checks the same address and not
  // merely equal text.
  EXPECT_EQ(result, c.answersText ? Arg(kText) : TheLog().Status);
}

TEST_P(Forwarder, AnswersANullHandleWithoutCallingTheInterface) {
  const ForwardCase& c = GetParam();
  // The log was emptied in SetUp, so any entry found afterwards would have come from this call.
  const uint64_t result = c.call(nullptr);
  EXPECT_TRUE(TheLog().Calls.empty());
  if (c.answersText) {
    // The widened result is cast back to the pointer that GetErrorString answered.
    EXPECT_STREQ(reinterpret_cast<const char*>(result), "Invalid handle");
  } else {
    EXPECT_EQ(result, QRV_DEWARP_INVALID_HANDLE);
  }
}

TEST_P(Forwarder, KeepsAnExceptionInsideTheLibrary) {
  const ForwardCase& c = GetParam();
  // The recording method logs the call and then throws, so a Calls size of 1 shows that the method
  // was reached before the exception was caught.
  TheLog().ThrowInCalls = true;
  const uint64_t result = c.call(handle_);
  EXPECT_EQ(TheLog().Calls.size(), 1u);
  // For the text case 0 is the null pointer that GetErrorString answers.
  EXPECT_EQ(result, c.answersText ? 0 : QRV_DEWARP_INTERNAL_ERROR);
}

// The case names are used as test names, which gtest allows only with letters, digits and
// underscores, as all of these are.
INSTANTIATE_TEST_SUITE_P(Exports, Forwarder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ForwardCase>& info) { return std::string(info.param.name); });

// Every name of the export list but the lifecycle and the two static queries has a case.
TEST(ForwardingTable, CoversEveryForwardingExport) {
  // QRV_DEWARP_EXPORTS_MAP is a macro that names the library's export list.
  std::ifstream map(QRV_DEWARP_EXPORTS_MAP);
  ASSERT_TRUE(map.is_open());
  std::set<std::string> exported;
  for (std::string line; std::getline(map, line);) {
    // Leading spaces are cut off, and a name is kept only when it starts with a letter and ends in
    // ';', e.g. "  SetLens;" becomes "SetLens".
    const std::string name = line.substr(line.find_first_not_of(' '));
    if (name.size() > 1 && name.back() == ';' && std::isalpha(static_cast<unsigned char>(name[0]))) {
      exported.insert(name.substr(0, name.size() - 1));
    }
  }
  // std::set::erase answers how many elements it removed, so 1 shows that each of the four names
  // is exported, and removing them leaves only the forwarding exports.
  for (const char* own : {"NewInterface", "DeleteInterface", "GetLensDescriptionCount", "GetLensDescription"}) {
    EXPECT_EQ(exported.erase(own), 1u) << own;
  }
  std::set<std::string> covered;
  // insert's second is false for a name already present, which flags any duplicate case.
  for (const ForwardCase& c : kCases) EXPECT_TRUE(covered.insert(c.name).second) << c.name;
  // Comparing the two sets fails both on an export that has no case and on a case that has no
  // export.
  EXPECT_EQ(covered, exported);
}

TEST(Lifecycle, NewConstructsOnceAndDeleteDestroysOnce) {
  recording::Reset();
  QRVDewarpHandle a = NewInterface();
  QRVDewarpHandle b = NewInterface();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(TheLog().Constructed, 2);
  DeleteInterface(a);
  EXPECT_EQ(TheLog().Destroyed, 1);
  DeleteInterface(b);
  EXPECT_EQ(TheLog().Destroyed, 2);
  // Deleting a null handle must neither destroy anything nor log a call.
  DeleteInterface(nullptr);
  EXPECT_EQ(TheLog().Destroyed, 2);
  EXPECT_TRUE(TheLog().Calls.empty());
}

TEST(Lifecycle, AFailingConstructorAnswersNull) {
  recording::Reset();
  TheLog().ThrowInConstructor = true;
  // Null is the answer from the catch in NewInterface.
  EXPECT_EQ(NewInterface(), nullptr);  // and nothing leaks (LeakSanitizer)
  EXPECT_EQ(TheLog().Constructed, 0);
  EXPECT_EQ(TheLog().Destroyed, 0);
}

TEST(StaticQueries, WorkWithoutAnyHandle) {
  recording::Reset();
  // Only the address of kLenses matters here: GetLensDescription must answer it unchanged.
  static const SLensDescription kLenses[2] = {};
  TheLog().LensCount = 0x12345;
  TheLog().Lenses = kLenses;
  EXPECT_EQ(GetLensDescriptionCount(), 0x12345);
  EXPECT_EQ(GetLensDescription(), kLenses);
  const std::vector<recording::Call> expected{{"StaticGetLensDescriptionCount", {}}, {"StaticGetLensDescription", {}}};
  EXPECT_EQ(TheLog().Calls, expected);
  // No interface object is built, which shows that the static queries need none.
  EXPECT_EQ(TheLog().Constructed, 0);
}

TEST(StaticQueries, KeepAnExceptionInsideTheLibrary) {
  recording::Reset();
  TheLog().ThrowInCalls = true;
  // A nonzero recorded count makes the 0 answer below come from the exception fallback and not
  // from the log.
  TheLog().LensCount = 3;
  EXPECT_EQ(GetLensDescriptionCount(), 0);
  EXPECT_EQ(GetLensDescription(), nullptr);
}

}  // namespace

// The lens SDK against the tests' own model of its geometry (lens_model.h): positions of
// points and polygons, rendering, and every kind of bad input.
#include "outside/lens_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "outside/tests/lens_model.h"
#include "outside/tests/lens_picture.h"

namespace {

using namespace lens_model;

// Short names for the three camera positions used across the parameterised cases.
constexpr uint32_t kCeiling = IMV_CAMERA_CEILING, kGround = IMV_CAMERA_GROUND, kWall = IMV_CAMERA_WALL;

struct Position {
  float pan, tilt, zoom;
};

// Views along, across and against the optical axis of each camera position, and next to
// the point straight behind the lens.
const Position kPositions[] = {
    {0, -90, 90}, {30, -50, 60}, {-150, -10, 120}, {100, 20, 45}, {179.5f, 60, 100}, {-60, 89, 170}, {45, 0, 10},
};

// The tilt of each camera's optical axis. It agrees with CameraAt: Dir(any, -90) is the ceiling
// axis (0, 0, -1), Dir(any, 90) is (0, 0, 1) and Dir(0, 0) is (0, 1, 0).
double AxisTilt(uint32_t camera) { return camera == kCeiling ? -90 : camera == kGround ? 90 : 0; }

// The tilt of a position relative to the camera's axis: the positions above are given
// for a ceiling camera and turned with the camera, so that each looks alike everywhere.
Position Turned(Position p, uint32_t camera) {
  // Shifts tilt by the change in axis tilt. For example, {30, -50} on a ground camera becomes -50
  // + 90 + 90 = 130, past the zenith. It then folds to 180 - 130 = 50, and the pan turns by 180 to
  // -150.
  const double tilt = p.tilt - AxisTilt(kCeiling) + AxisTilt(camera);
  p.tilt = float(tilt > 90 ? 180 - tilt : tilt);
  if (tilt > 90) p.pan = p.pan > 0 ? p.pan - 180 : p.pan + 180;
  return p;
}

// The model takes the SDK buffer's width and height, so model and SDK measure the same circle.
Fisheye Model(int lens, uint32_t camera, const IMV_Buffer& input) {
  return {kLenses[lens], CameraAt(camera), double(input.Width), double(input.Height)};
}

// SDK answers are turned into directions with the model's own convention, so they can be compared
// with model rays by angle.
V3 DirectionOfAnswer(float pan, float tilt) { return Dir(pan, tilt); }

// An interface with a lens, a camera position, both pictures and a position.
void Prepare(IMV_CameraInterface& c, int lens, uint32_t camera, IMV_Buffer* in, IMV_Buffer* out, uint32_t bits,
             Position p) {
  ASSERT_EQ(c.SetLens(kLenses[lens].name), IMV_OK);
  ASSERT_EQ(c.SetVideoParams(in, out, bits, IMV_VIEW_PTZ, camera), IMV_OK);
  // Widening the zoom limits to 1..170 keeps kPositions' zooms of 10 and 170 instead of clamping
  // them to the default 10..120. SetPosition comes last, because a new camera position re-aims the
  // view along its axis.
  ASSERT_EQ(c.SetZoomLimits(1, 170), IMV_OK);
  ASSERT_EQ(c.SetPosition(&p.pan, &p.tilt, &p.zoom, 0, 0), IMV_OK);
}

TEST(LensSDK, DescribesItsThreeLenses) {
  // The SDK's descriptions must be in the same order as kLenses, since cases pick a lens by its
  // index into both.
  ASSERT_EQ(IMV_CameraInterface::StaticGetLensDescriptionCount(), 3);
  const SLensDescription* lenses = IMV_CameraInterface::StaticGetLensDescription();
  IMV_CameraInterface camera;
  for (int k = 0; k < 3; ++k) {
    EXPECT_STREQ(lenses[k].Name, kLenses[k].name);
    EXPECT_EQ(lenses[k].FieldOfView, float(kLenses[k].fieldOfView));
    EXPECT_EQ(lenses[k].Model, kLenses[k].equisolid ? IMV_LENS_EQUISOLID : IMV_LENS_EQUIDISTANT);
    EXPECT_EQ(camera.SetLens(lenses[k].Name), IMV_OK);
  }
}

TEST(LensSDK, NamesEveryStatus) {
  IMV_CameraInterface camera;
  std::vector<std::string> texts;
  for (int32_t status = 0; status <= 9; ++status) texts.push_back(camera.GetErrorString(status));
  EXPECT_EQ(texts[0], "No error");
  EXPECT_EQ(texts[1], "Invalid handle");
  EXPECT_EQ(texts[6], "Point outside the picture");
  std::sort(texts.begin(), texts.end());
  // Statuses 0..9 need distinct texts. After sorting, unique returns end only if no two texts are
  // equal.
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
  for (int32_t other : {10, -1, INT32_MIN}) EXPECT_STREQ(camera.GetErrorString(other), "Unknown status");
}

// ---- Geometry ---------------------------------------------------------------------------

struct GeometryCase {
  int lens;
  uint32_t camera;
};

// gtest finds this by argument-dependent lookup and uses it to print a case in failure messages.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << kLenses[c.lens].name << " camera " << c.camera; }

class Geometry : public testing::TestWithParam<GeometryCase> {
protected:
  // A picture wider than high (the circle's radius is half its height) and an output of
  // odd size.
  LaidPicture input_{640, 480, 3};
  LaidPicture output_{321, 181, 3};
  IMV_CameraInterface camera_;

  // const_cast only reaches the non-const Buffer(). The model reads nothing from it but width and
  // height, so the circle has radius 240 around (320, 240).
  Fisheye Fish() const { return Model(GetParam().lens, GetParam().camera, *const_cast<LaidPicture&>(input_).Buffer()); }
  void Aim(Position p) { Prepare(camera_, GetParam().lens, GetParam().camera, input_.Buffer(), output_.Buffer(), 24, p); }
  // Uses the same 321x181 as output_, so model pixel centres match the SDK's pixel indexes.
  V3 Ray(Position p, double u, double v) const { return OutputRay(p.pan, p.tilt, p.zoom, 321, 181, u, v); }
};

TEST_P(Geometry, OutputPointsLookWhereTheModelSays) {
  const Fisheye fish = Fish();
  for (Position p : kPositions) {
    // Every 16th column of every 12th row is sampled. Each sample's expected status follows from
    // its ray's angle to the camera axis compared with half the field of view.
    p = Turned(p, GetParam().camera);
    Aim(p);
    int inField = 0;
    for (int y = 0; y < 181; y += 12) {
      for (int x = 0; x < 321; x += 16) {
        const V3 ray = Ray(p, x + 0.5, y + 0.5);
        const double margin = AngleDegrees(ray, fish.camera.axis) - fish.lens.fieldOfView / 2;
        // Rays within 1e-6 degrees of the field's edge are skipped, since the SDK and the model
        // may round them to different sides.
        if (std::abs(margin) < 1e-6) continue;
        float pan = 0, tilt = 0;
        const uint32_t status = camera_.GetPositionFromOutputVideoPoint(x, y, &pan, &tilt);
        if (margin > 0) {
          EXPECT_EQ(status, IMV_ERR_OUTSIDE_PICTURE) << x << "," << y;
          continue;
        }
        ++inField;
        ASSERT_EQ(status, IMV_OK) << x << "," << y;
        // 0.05 degrees is the angular tolerance against the model ray. The answer must also be in
        // the canonical range, pan in (-180, 180] and tilt in [-90, 90].
        EXPECT_LE(AngleDegrees(DirectionOfAnswer(pan, tilt), ray), 0.05) << x << "," << y << " at pan " << p.pan;
        EXPECT_TRUE(pan > -180 && pan <= 180 && tilt >= -90 && tilt <= 90);
      }
    }
    // kPositions[0], once turned, always looks along the camera axis: tilt -90, 90 or 0. Its
    // centre samples are then sure to fall in the field.
    if (p.tilt == float(AxisTilt(GetParam().camera))) {
      EXPECT_GT(inField, 0);
    }
  }
  float pan = 0, tilt = 0;
  // Points one before and one past each edge of the 321x181 output must be refused.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {321, 0}, {0, 181}}) {
    EXPECT_EQ(camera_.GetPositionFromOutputVideoPoint(x, y, &pan, &tilt), IMV_ERR_OUTSIDE_PICTURE);
  }
}

TEST_P(Geometry, InputPointsLookWhereTheModelSays) {
  // Input-point answers must not depend on the view, so only the first position is set. Each
  // sample's distance inside the circle decides whether it must succeed or be refused.
  Aim(kPositions[0]);
  const Fisheye fish = Fish();
  for (int y = 0; y < 480; y += 9) {
    for (int x = 0; x < 640; x += 11) {
      const double inside = fish.InsideBy(x + 0.5, y + 0.5);
      if (std::abs(inside) < 1e-6) continue;
      float pan = 0, tilt = 0;
      const uint32_t status = camera_.GetPositionFromInputVideoPoint(x, y, &pan, &tilt);
      if (inside < 0) {
        EXPECT_EQ(status, IMV_ERR_OUTSIDE_PICTURE) << x << "," << y;
        continue;
      }
      ASSERT_EQ(status, IMV_OK) << x << "," << y;
      EXPECT_LE(AngleDegrees(DirectionOfAnswer(pan, tilt), fish.FromPicture(x + 0.5, y + 0.5)), 0.05)
          << x << "," << y;
    }
  }
  float pan = 0, tilt = 0;
  // (640, 240) is one past the right edge and (320, -1) is above the top.
  EXPECT_EQ(camera_.GetPositionFromInputVideoPoint(640, 240, &pan, &tilt), IMV_ERR_OUTSIDE_PICTURE);
  EXPECT_EQ(camera_.GetPositionFromInputVideoPoint(320, -1, &pan, &tilt), IMV_ERR_OUTSIDE_PICTURE);
}

TEST_P(Geometry, PositionsAndDirectionsConvertBothWays) {
  for (Position p : kPositions) {
    p = Turned(p, GetParam().camera);
    float x = 0, y = 0, z = 0, pan = 0, tilt = 0;
    // Get3DFromPosition must match Dir within 1e-6, and GetPositionFrom3D must return to the same
    // direction.
    ASSERT_EQ(camera_.Get3DFromPosition(p.pan, p.tilt, &x, &y, &z), IMV_OK);
    const V3 expected = Dir(p.pan, p.tilt);
    EXPECT_NEAR(x, expected.x, 1e-6);
    EXPECT_NEAR(y, expected.y, 1e-6);
    EXPECT_NEAR(z, expected.z, 1e-6);
    ASSERT_EQ(camera_.GetPositionFrom3D(x, y, z, &pan, &tilt), IMV_OK);
    EXPECT_LE(AngleDegrees(Dir(pan, tilt), expected), 1e-3);
    // Near the poles every pan gives almost the same direction, so pan is compared only below 89
    // degrees of tilt. For example, {-60, 89} on the ceiling keeps tilt 89 and is skipped.
    if (std::abs(p.tilt) < 89) {
      EXPECT_NEAR(pan, p.pan, 1e-3);
    }
    EXPECT_NEAR(tilt, p.tilt, 1e-3);
    // Any length will do.
    ASSERT_EQ(camera_.GetPositionFrom3D(7 * x, 7 * y, 7 * z, &pan, &tilt), IMV_OK);
    EXPECT_LE(AngleDegrees(Dir(pan, tilt), expected), 1e-3);
  }
}

// The mean of the points' directions, as the model sees them.
V3 MeanDirection(const std::vector<V3>& directions) {
  // Sums unit vectors without dividing by the count. AngleDegrees ignores length, so the sum
  // serves as the mean direction.
  V3 sum{0, 0, 0};
  for (const V3& d : directions) {
    const double n = std::sqrt(Dot(d, d));
    sum = {sum.x + d.x / n, sum.y + d.y / n, sum.z + d.z / n};
  }
  return sum;
}

TEST_P(Geometry, OutputPolygonsAnswerTheirMeanDirection) {
  for (Position p : kPositions) {
    p = Turned(p, GetParam().camera);
    Aim(p);
    for (int k : {2, 30, 80}) {
      // Symmetric about the output's centre (160.5, 90.5): their mean is the view's own.
      const int32_t xs[] = {160 - k, 160 + k, 160 - k, 160 + k}, ys[] = {90 - k, 90 - k, 90 + k, 90 + k};
      std::vector<V3> rays;
      for (int i = 0; i < 4; ++i) rays.push_back(Ray(p, xs[i] + 0.5, ys[i] + 0.5));
      // The SDK must refuse the polygon when any corner's ray lies outside the lens field.
      const bool inField = std::all_of(rays.begin(), rays.end(), [&](V3 r) { return Fish().InField(r); });
      float pan = 0, tilt = 0, zoom = 0;
      const uint32_t status = camera_.GetPositionFromOutputVideoPolygon(4, xs, ys, &pan, &tilt, &zoom);
      if (!inField) {
        EXPECT_EQ(status, IMV_ERR_OUTSIDE_PICTURE);
        continue;
      }
      ASSERT_EQ(status, IMV_OK) << k;
      EXPECT_LE(AngleDegrees(DirectionOfAnswer(pan, tilt), Dir(p.pan, p.tilt)), 0.1) << k << " pan " << p.pan;
      // The expected zoom is twice the angle from the view's direction to a corner, clamped to the
      // limits 1..170 set in Prepare. For example, a corner 20 degrees off gives 40; all four
      // corners are equally far by symmetry.
      const double widest = 2 * AngleDegrees(rays[0], Dir(p.pan, p.tilt));
      EXPECT_NEAR(zoom, std::clamp(widest, 1.0, 170.0), 0.1);

      // The same points in a picture of another size.
      const int32_t wide[] = {2 * xs[0], 2 * xs[1], 2 * xs[2], 2 * xs[3]}, high[] = {ys[0], ys[1], ys[2], ys[3]};
      std::vector<V3> scaled;
      // In the 642-wide picture, x = 2*xs + 0.5 halves to xs + 0.25, off the output's pixel
      // centres. The expected mean is therefore recomputed from these shifted rays.
      for (int i = 0; i < 4; ++i) scaled.push_back(Ray(p, (wide[i] + 0.5) / 2, high[i] + 0.5));
      ASSERT_EQ(camera_.GetPositionFromOutputVideoPolygon(4, wide, high, 642, 181, &pan, &tilt, &zoom), IMV_OK);
      EXPECT_LE(AngleDegrees(DirectionOfAnswer(pan, tilt), MeanDirection(scaled)), 0.1) << k;
    }
  }
}

TEST_P(Geometry, InputPolygonsAnswerTheirMeanDirection) {
  Aim(kPositions[0]);
  const Fisheye fish = Fish();
  for (auto [cx, cy] : {std::pair{320, 240}, {200, 120}, {450, 300}}) {
    // The corners sit unevenly around (cx, cy). The expectation is the mean of their four
    // directions, not the direction at (cx, cy).
    const int32_t xs[] = {cx - 20, cx + 25, cx, cx + 3}, ys[] = {cy - 5, cy, cy + 30, cy - 17};
    std::vector<V3> directions;
    for (int i = 0; i < 4; ++i) directions.push_back(fish.FromPicture(xs[i] + 0.5, ys[i] + 0.5));
    float pan = 0, tilt = 0, zoom = 0;
    ASSERT_EQ(camera_.GetPositionFromInputVideoPolygon(4, xs, ys, &pan, &tilt, &zoom), IMV_OK);
    const V3 mean = MeanDirection(directions);
    EXPECT_LE(AngleDegrees(DirectionOfAnswer(pan, tilt), mean), 0.1);
    double widest = 0;
    // The zoom must span twice the widest angle between any corner and the mean.
    for (const V3& d : directions) widest = std::max(widest, 2 * AngleDegrees(d, mean));
    EXPECT_NEAR(zoom, std::clamp(widest, 1.0, 170.0), 0.1);
    // A picture of half the size: each point stands for the 2 x 2 pixels it covers.
    const int32_t halfXs[] = {xs[0] / 2, xs[1] / 2, xs[2] / 2, xs[3] / 2};
    const int32_t halfYs[] = {ys[0] / 2, ys[1] / 2, ys[2] / 2, ys[3] / 2};
    directions.clear();
    // Half-picture index i covers full pixels 2i and 2i+1, whose shared centre is 2 * (i + 0.5).
    // For example, xs 300 halves to 150, whose centre is 301.
    for (int i = 0; i < 4; ++i) directions.push_back(fish.FromPicture(2 * (halfXs[i] + 0.5), 2 * (halfYs[i] + 0.5)));
    ASSERT_EQ(camera_.GetPositionFromInputVideoPolygon(4, halfXs, halfYs, 320, 240, &pan, &tilt, &zoom), IMV_OK);
    EXPECT_LE(AngleDegrees(DirectionOfAnswer(pan, tilt), MeanDirection(directions)), 0.1);
  }
}

std::vector<GeometryCase> AllLensesAndCameras() {
  // Nine cases: each of the three lenses on each of the three camera positions.
  std::vector<GeometryCase> cases;
  for (int lens = 0; lens < 3; ++lens) {
    for (uint32_t camera : {kCeiling, kGround, kWall}) cases.push_back({lens, camera});
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<GeometryCase>& info) {
  const char* cameras[] = {"", "Ceiling", "Ground", "Wall"};
  // The name joins the lens name with a word looked up using the camera code as index.
  return std::string(kLenses[info.param.lens].name) + cameras[info.param.camera];
}

INSTANTIATE_TEST_SUITE_P(Lenses, Geometry, testing::ValuesIn(AllLensesAndCameras()), CaseName);

// ---- Rendering --------------------------------------------------------------------------

struct RenderCase {
  int lens;
  uint32_t camera;
  uint32_t filtering;
  uint32_t bits;
  Layout inputLayout, outputLayout;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << kLenses[c.lens].name << " camera " << c.camera << (c.filtering ? " bilinear " : " nearest ") << c.bits
      << " bits" << (c.inputLayout.bottomUp ? " bottom-up in" : "") << (c.outputLayout.bottomUp ? " bottom-up out" : "");
}

class Rendering : public testing::TestWithParam<RenderCase> {};

// Every output pixel that samples more than 2 input pixels inside the circle shows the
// direction it looks along; every one more than 2 pixels outside is black.
TEST_P(Rendering, EveryPixelShowsTheDirectionItLooksAlong) {
  const RenderCase& c = GetParam();
  // 24 or 32 bits give 3 or 4 bytes per pixel. DirectionPicture leaves any fourth byte at 255.
  const uint32_t bytesPerPixel = c.bits / 8;
  // A 400x360 input gives a circle of radius 180, centred at (200, 180).
  const Fisheye fish{kLenses[c.lens], CameraAt(c.camera), 400, 360};
  LaidPicture input(DirectionPicture(fish, bytesPerPixel), c.inputLayout);
  LaidPicture output(160, 120, bytesPerPixel, c.outputLayout);
  IMV_CameraInterface camera;
  ASSERT_EQ(camera.SetFiltering(c.filtering), IMV_OK);
  int checkedInAll = 0;
  for (Position p : kPositions) {
    p = Turned(p, c.camera);
    Prepare(camera, c.lens, c.camera, input.Buffer(), output.Buffer(), c.bits, p);
    // Filling with 0x5A before each render means an untouched pixel shows neither black nor,
    // except by chance, the right direction.
    std::memset(output.Memory(), 0x5A, output.Size());
    ASSERT_EQ(camera.Update(), IMV_OK);
    int checked = 0, wrong = 0, notBlack = 0;
    for (uint32_t y = 0; y < 120; ++y) {
      for (uint32_t x = 0; x < 160; ++x) {
        // The model projects the output pixel centre's ray into the input picture. The more-than-2
        // inside and outside margins and the 1.5-degree tolerance leave room for filtering and for
        // the 8-bit direction encoding.
        const V3 ray = OutputRay(p.pan, p.tilt, p.zoom, 160, 120, x + 0.5, y + 0.5);
        double u = 0, v = 0;
        fish.ToPicture(ray, u, v);
        const double inside = fish.InsideBy(u, v);
        const uint8_t* pixel = output.Row(y) + x * bytesPerPixel;
        if (inside > 2) {
          ++checked;
          const double error = AngleDegrees(DecodeDirection(pixel), ray);
          wrong += error > 1.5;
          EXPECT_LE(error, 1.5) << x << "," << y << " at pan " << p.pan << " tilt " << p.tilt << " zoom " << p.zoom;
        } else if (inside < -2) {
          // Every byte of the pixel must be 0, including a fourth byte at 32 bits. Pixels within 2
          // of the circle's edge are not checked either way.
          notBlack += std::any_of(pixel, pixel + bytesPerPixel, [](uint8_t b) { return b != 0; });
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked << " at pan " << p.pan << " tilt " << p.tilt << " zoom " << p.zoom;
    EXPECT_EQ(notBlack, 0) << "at pan " << p.pan << " tilt " << p.tilt << " zoom " << p.zoom;
    if (wrong + notBlack > 0) return;  // one position's report is enough
    checkedInAll += checked;
  }
  // Requires more checked pixels than one whole 160x120 output, so views that see little of the
  // circle cannot leave a case with almost nothing checked.
  EXPECT_GT(checkedInAll, 160 * 120);
}

std::vector<RenderCase> RenderCases() {
  std::vector<RenderCase> cases;
  for (int lens = 0; lens < 3; ++lens) {
    for (uint32_t camera : {kCeiling, kGround, kWall}) {
      // All nine lens and camera pairs render with bilinear filtering at 24 bits in plain layouts.
      cases.push_back({lens, camera, IMV_FILTER_BILINEAR, 24, {}, {}});
    }
  }
  // Row lengths of 1205, 483, 1603 and 645 bytes result, none a multiple of 4.
  const Layout bottomUp{true, 0}, padded{false, 5}, paddedBottomUp{true, 3};
  // Each mixed layout runs with both filters.
  for (uint32_t filtering : {IMV_FILTER_NEAREST, IMV_FILTER_BILINEAR}) {
    cases.push_back({2, kWall, filtering, 24, bottomUp, {}});
    cases.push_back({1, kCeiling, filtering, 32, {}, bottomUp});
    cases.push_back({0, kGround, filtering, 24, padded, paddedBottomUp});
    cases.push_back({2, kCeiling, filtering, 32, paddedBottomUp, padded});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, Rendering, testing::ValuesIn(RenderCases()));

// The map follows every setting that shapes it, and new pixels at the same place.
TEST(LensSDKRendering, FollowsEveryChangeOfSettingsAndPixels) {
  const Fisheye fish{kLenses[0], CameraAt(kCeiling), 200, 200};
  const Picture picture = DirectionPicture(fish, 3);
  LaidPicture input(picture, {}), output(64, 48, 3);
  IMV_CameraInterface camera;
  Prepare(camera, 0, kCeiling, input.Buffer(), output.Buffer(), 24, {0, -45, 60});
  auto render = [&] {
    EXPECT_EQ(camera.Update(), IMV_OK);
    return std::vector<uint8_t>(output.Memory(), output.Memory() + output.Size());
  };
  const std::vector<uint8_t> first = render();
  // A second render with nothing changed must give identical bytes.
  EXPECT_EQ(render(), first);
  float pan = 10;
  // Null tilt and zoom keep their values, so only the pan moves.
  camera.SetPosition(&pan, nullptr, nullptr, 0, 0);
  const std::vector<uint8_t> panned = render();
  EXPECT_NE(panned, first);
  camera.SetFiltering(IMV_FILTER_NEAREST);
  EXPECT_NE(render(), panned);
  camera.SetFiltering(IMV_FILTER_BILINEAR);
  // Going back to bilinear must restore the panned output byte for byte.
  EXPECT_EQ(render(), panned);
  // Same size, new pixels: the picture changes, not the sampling.
  std::memset(input.Memory(), 0, input.Size());
  // An all-black input must give an all-black output, so Update has to read the current input
  // pixels.
  EXPECT_EQ(render(), std::vector<uint8_t>(output.Size(), 0));
  LaidPicture again(picture, {});
  // A new buffer at another address holding the original pixels must give the panned picture
  // again.
  ASSERT_EQ(camera.SetInputVideoParams(again.Buffer()), IMV_OK);
  EXPECT_EQ(render(), panned);
  // Switching to the 200-degree equidistant lens must change the output.
  camera.SetLens("EQD200");
  EXPECT_NE(render(), panned);
}

// ---- Navigation -------------------------------------------------------------------------

TEST(LensSDKNavigation, SetPositionWrapsClampsKeepsAndWritesBack) {
  struct Case {
    float pan, tilt, zoom;
    float wantPan, wantTilt, wantZoom;
  };
  // Each case lists the inputs, then the values written back. Pan wraps into (-180, 180], with
  // -180 becoming 180. Tilt clamps to [-90, 90], and zoom to the default limits 10..120. For
  // example, 540 wraps to 180, -190 to 170 and 725 to 5.
  const Case cases[] = {
      {0, 0, 90, 0, 0, 90},          {180, 90, 120, 180, 90, 120},   {-180, -90, 10, 180, -90, 10},
      {540, 95, 5, 180, 90, 10},     {-190, -100, 200, 170, -90, 120}, {725, 12.5f, 33, 5, 12.5f, 33},
      {-360, 0, 119.5f, 0, 0, 119.5f},
  };
  IMV_CameraInterface camera;
  for (const Case& c : cases) {
    float pan = c.pan, tilt = c.tilt, zoom = c.zoom;
    ASSERT_EQ(camera.SetPosition(&pan, &tilt, &zoom, 0, 0), IMV_OK);
    EXPECT_FLOAT_EQ(pan, c.wantPan) << c.pan;
    EXPECT_FLOAT_EQ(tilt, c.wantTilt) << c.tilt;
    EXPECT_FLOAT_EQ(zoom, c.wantZoom) << c.zoom;
    float gotPan = 0, gotTilt = 0, gotZoom = 0;
    // GetPosition must return exactly the values SetPosition wrote back.
    ASSERT_EQ(camera.GetPosition(&gotPan, &gotTilt, &gotZoom, 0), IMV_OK);
    EXPECT_EQ(gotPan, pan);
    EXPECT_EQ(gotTilt, tilt);
    EXPECT_EQ(gotZoom, zoom);
  }
  // A null pointer keeps its value.
  float tilt = -30;
  ASSERT_EQ(camera.SetPosition(nullptr, &tilt, nullptr, 0, 0), IMV_OK);
  float pan = 0, zoom = 0;
  // The last case left pan 0 and zoom 119.5, and only the tilt changed to -30. GetPosition also
  // accepts null for a value it is not asked for.
  ASSERT_EQ(camera.GetPosition(&pan, nullptr, &zoom, 0), IMV_OK);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(zoom, 119.5f);
}

TEST(LensSDKNavigation, ZoomLimitsBoundTheZoom) {
  IMV_CameraInterface camera;
  float low = 0, high = 0;
  // The defaults are 10..120.
  ASSERT_EQ(camera.GetZoomLimits(&low, &high), IMV_OK);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 120);
  ASSERT_EQ(camera.SetZoomLimits(20, 40), IMV_OK);  // the zoom in force (90) comes along
  float zoom = 0;
  camera.GetPosition(nullptr, nullptr, &zoom, 0);
  EXPECT_EQ(zoom, 40);
  // Refused limits: a low below 1, a low above the high, a high above 170, and NaN. 1..1 and
  // 170..170 are accepted.
  for (auto [a, b] : {std::pair{0.5f, 10.0f}, {30.0f, 20.0f}, {1.0f, 171.0f}, {NAN, 10.0f}}) {
    EXPECT_EQ(camera.SetZoomLimits(a, b), IMV_ERR_INVALID_PARAMETER) << a << " " << b;
  }
  EXPECT_EQ(camera.SetZoomLimits(1, 1), IMV_OK);
  EXPECT_EQ(camera.SetZoomLimits(170, 170), IMV_OK);
}

TEST(LensSDKNavigation, ANewCameraPositionAimsTheViewAlongItsAxis) {
  IMV_CameraInterface camera;
  float pan = 0, tilt = 0, zoom = 0;
  // A fresh interface starts as a ceiling camera at tilt -90 and zoom 90.
  camera.GetPosition(&pan, &tilt, &zoom, 0);
  EXPECT_EQ(tilt, -90);  // a ceiling camera to start with
  EXPECT_EQ(zoom, 90);
  float newPan = 33, newZoom = 50;
  camera.SetPosition(&newPan, nullptr, &newZoom, 0, 0);
  // Each new camera position sets pan to 0 and tilt to its axis, but keeps the zoom of 50.
  for (auto [position, axisTilt] : {std::pair{kWall, 0.0f}, {kGround, 90.0f}, {kCeiling, -90.0f}}) {
    ASSERT_EQ(camera.SetCameraPosition(position), IMV_OK);
    camera.GetPosition(&pan, &tilt, &zoom, 0);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(tilt, axisTilt);
    EXPECT_EQ(zoom, 50);
    uint32_t got = 0;
    ASSERT_EQ(camera.GetCameraPosition(&got), IMV_OK);
    EXPECT_EQ(got, position);
  }
  // The same position again changes nothing.
  camera.SetPosition(&newPan, nullptr, nullptr, 0, 0);
  ASSERT_EQ(camera.SetCameraPosition(kCeiling), IMV_OK);
  camera.GetPosition(&pan, nullptr, nullptr, 0);
  // Setting the ceiling, already in force, leaves the pan of 33 alone.
  EXPECT_EQ(pan, 33);
}

TEST(LensSDKNavigation, OnlyThePTZViewAndTheRectilinearProjection) {
  IMV_CameraInterface camera;
  uint32_t type = 0;
  float parameter = 5;
  // Only the PTZ view and the rectilinear projection are accepted. The projection's parameter may
  // be null and reads back as 0 whatever was passed.
  EXPECT_EQ(camera.SetViewType(IMV_VIEW_PTZ), IMV_OK);
  EXPECT_EQ(camera.SetViewType(2), IMV_ERR_INVALID_PARAMETER);
  ASSERT_EQ(camera.GetViewType(&type), IMV_OK);
  EXPECT_EQ(type, IMV_VIEW_PTZ);
  EXPECT_EQ(camera.SetProjectionType(IMV_PROJECTION_RECTILINEAR, &parameter), IMV_OK);
  EXPECT_EQ(camera.SetProjectionType(IMV_PROJECTION_RECTILINEAR, nullptr), IMV_OK);
  EXPECT_EQ(camera.SetProjectionType(0, &parameter), IMV_ERR_INVALID_PARAMETER);
  ASSERT_EQ(camera.GetProjectionType(&type, &parameter), IMV_OK);
  EXPECT_EQ(type, IMV_PROJECTION_RECTILINEAR);
  EXPECT_EQ(parameter, 0);
}

// ---- Camera type ------------------------------------------------------------------------

TEST(LensSDKCameraType, KnowsAFisheyePictureByItsDarkCorners) {
  // In the 96x64 picture the circle has radius 32 around (48, 32), so the corners and the side
  // bands lie outside it.
  const Fisheye fish{kLenses[0], CameraAt(kCeiling), 96, 64};
  Picture fisheye{96, 64, 3, std::vector<uint8_t>(96 * 64 * 3, 0)};
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 96; ++x) {
      // Grey 140 inside the circle and 0 outside.
      if (fish.InsideBy(x + 0.5, y + 0.5) > 0) std::memset(fisheye.At(x, y), 140, 3);
    }
  }
  IMV_CameraInterface camera;
  // Both the plain layout and a bottom-up padded one must be recognised, so the check has to
  // follow each buffer's stride.
  for (Layout layout : {Layout{}, Layout{true, 2}}) {
    LaidPicture laid(fisheye, layout);
    EXPECT_EQ(camera.CheckCameraType(laid.Buffer(), 24), IMV_OK);
  }
  // A uniform grey picture: the corners are as bright as the centre.
  Picture flat{96, 64, 3, std::vector<uint8_t>(96 * 64 * 3, 140)};
  LaidPicture laidFlat(flat, {});
  EXPECT_EQ(camera.CheckCameraType(laidFlat.Buffer(), 24), IMV_ERR_NOT_FISHEYE);
  // Corners a little too bright.
  Picture grey = fisheye;
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 96; ++x) {
      if (fish.InsideBy(x + 0.5, y + 0.5) <= 0) std::memset(grey.At(x, y), 17, 3);
    }
  }
  LaidPicture laidGrey(grey, {});
  EXPECT_EQ(camera.CheckCameraType(laidGrey.Buffer(), 24), IMV_ERR_NOT_FISHEYE);
  LaidPicture dark(96, 64, 4);  // all black: the centre is no brighter
  EXPECT_EQ(camera.CheckCameraType(dark.Buffer(), 32), IMV_ERR_NOT_FISHEYE);
  // 16 bits is refused as a parameter, not judged as a picture.
  EXPECT_EQ(camera.CheckCameraType(dark.Buffer(), 16), IMV_ERR_INVALID_PARAMETER);
  EXPECT_EQ(camera.CheckCameraType(nullptr, 24), IMV_ERR_INVALID_BUFFER);
  LaidPicture one(1, 1, 3);
  // A 1x1 picture is not taken for a fisheye.
  EXPECT_EQ(camera.CheckCameraType(one.Buffer(), 24), IMV_ERR_NOT_FISHEYE);
}

// ---- Surfaces ---------------------------------------------------------------------------

TEST(LensSDKSurfaces, AreKeptAndCheckedByTheirIds) {
  IMV_CameraInterface camera;
  LaidPicture picture(8, 8, 3);
  int32_t first = 0, second = 0;
  ASSERT_EQ(camera.AddRectangleSurface(picture.Buffer(), &first), IMV_OK);
  ASSERT_EQ(camera.AddRectangleSurface(picture.Buffer(), &second), IMV_OK);
  // Ids start at 1 and count up per interface.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(camera.ShowRectangleSurface(first, true), IMV_OK);
  EXPECT_EQ(camera.SetRectangleSurfaceInputBuffer(second, picture.Buffer()), IMV_OK);
  // Two forms of position are accepted, one of eight numbers and one of twelve.
  EXPECT_EQ(camera.SetRectangleSurfacePosition(first, 0, 0, 10, 0, 10, 10, 0, 10), IMV_OK);
  EXPECT_EQ(camera.SetRectangleSurfacePosition(first, 0, 1, 0, 0.1f, 1, 0, 0.1f, 1, 0.1f, 0, 1, 0.1f), IMV_OK);
  EXPECT_EQ(camera.RemoveRectangleSurface(first), IMV_OK);
  // Removed ids, 0, -1 and the not-yet-issued 3 are refused by every surface call.
  for (int32_t gone : {first, 0, -1, 3}) {
    EXPECT_EQ(camera.RemoveRectangleSurface(gone), IMV_ERR_INVALID_PARAMETER) << gone;
    EXPECT_EQ(camera.ShowRectangleSurface(gone, false), IMV_ERR_INVALID_PARAMETER) << gone;
    EXPECT_EQ(camera.SetRectangleSurfaceInputBuffer(gone, picture.Buffer()), IMV_ERR_INVALID_PARAMETER) << gone;
  }
  // Refused: 91 in the second place, NaN in the first, and a twelve-number form whose last three
  // triples are equal.
  EXPECT_EQ(camera.SetRectangleSurfacePosition(second, 0, 91, 10, 0, 10, 10, 0, 10), IMV_ERR_INVALID_PARAMETER);
  EXPECT_EQ(camera.SetRectangleSurfacePosition(second, NAN, 0, 10, 0, 10, 10, 0, 10), IMV_ERR_INVALID_PARAMETER);
  EXPECT_EQ(camera.SetRectangleSurfacePosition(second, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0), IMV_ERR_INVALID_PARAMETER);
  IMV_Buffer noData = *picture.Buffer();
  noData.Data = nullptr;
  // A buffer without data is refused both when adding and when replacing. A null output for the id
  // is refused too.
  EXPECT_EQ(camera.AddRectangleSurface(&noData, &first), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera.SetRectangleSurfaceInputBuffer(second, &noData), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera.AddRectangleSurface(picture.Buffer(), nullptr), IMV_ERR_INVALID_PARAMETER);
  int32_t third = 0;
  ASSERT_EQ(camera.AddRectangleSurface(picture.Buffer(), &third), IMV_OK);
  EXPECT_EQ(third, 3);  // ids are not reused
}

// ---- Bad input --------------------------------------------------------------------------

// A ready interface over a 64 x 48 input and a 32 x 24 output, both 24-bit.
class BadInput : public testing::Test {
protected:
  // Each test starts from a valid ceiling set-up, so every refusal is checked against a ready
  // interface.
  void SetUp() override {
    ASSERT_EQ(camera_.SetLens("EQD180"), IMV_OK);
    ASSERT_EQ(camera_.SetVideoParams(input_.Buffer(), output_.Buffer(), 24, IMV_VIEW_PTZ, kCeiling), IMV_OK);
  }
  // These return copies, so cases can spoil them without touching the fixture's buffers.
  IMV_Buffer Input() { return *input_.Buffer(); }
  IMV_Buffer Output() { return *output_.Buffer(); }

  LaidPicture input_{64, 48, 3};
  LaidPicture output_{32, 24, 3};
  IMV_CameraInterface camera_;
};

TEST_F(BadInput, BuffersThatCannotBeUsedAreRefused) {
  struct Case {
    const char* what;
    std::function<void(IMV_Buffer&)> spoil;
  };
  // The two wrap cases make the span of the rows pass the end of the address space, or fall below
  // address 0 through a negative stride from address 64.
  const Case cases[] = {
      {"no data", [](IMV_Buffer& b) { b.Data = nullptr; }},
      {"width 0", [](IMV_Buffer& b) { b.Width = 0; }},
      {"height 0", [](IMV_Buffer& b) { b.Height = 0; }},
      {"width 20000", [](IMV_Buffer& b) { b.Width = 20000; }},
      {"height 16385", [](IMV_Buffer& b) { b.Height = 16385; }},
      {"short stride", [](IMV_Buffer& b) { b.Stride = int32_t(b.Width * 3 - 1); }},
      {"short negative stride", [](IMV_Buffer& b) { b.Stride = -int32_t(b.Width * 3 - 1); }},
      {"stride 0", [](IMV_Buffer& b) { b.Stride = 0; }},
      {"wraps past the address space", [](IMV_Buffer& b) { b.Data = reinterpret_cast<uint8_t*>(UINTPTR_MAX - 100); }},
      {"wraps below address 0", [](IMV_Buffer& b) { b.Stride = -b.Stride; b.Data = reinterpret_cast<uint8_t*>(64); }},
  };
  for (const Case& c : cases) {
    // Each spoil is applied to fresh copies, and the combined setter and the single setter must
    // both refuse it.
    IMV_Buffer in = Input(), out = Output();
    c.spoil(in);
    EXPECT_EQ(camera_.SetVideoParams(&in, output_.Buffer(), 24, IMV_VIEW_PTZ, kCeiling), IMV_ERR_INVALID_BUFFER)
        << c.what;
    EXPECT_EQ(camera_.SetInputVideoParams(&in), IMV_ERR_INVALID_BUFFER) << c.what;
    c.spoil(out);
    EXPECT_EQ(camera_.SetVideoParams(input_.Buffer(), &out, 24, IMV_VIEW_PTZ, kCeiling), IMV_ERR_INVALID_BUFFER)
        << c.what;
    EXPECT_EQ(camera_.SetOutputVideoParams(&out), IMV_ERR_INVALID_BUFFER) << c.what;
  }
  EXPECT_EQ(camera_.SetVideoParams(nullptr, output_.Buffer(), 24, IMV_VIEW_PTZ, kCeiling), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera_.SetVideoParams(input_.Buffer(), nullptr, 24, IMV_VIEW_PTZ, kCeiling), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera_.SetInputVideoParams(nullptr), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera_.SetOutputVideoParams(nullptr), IMV_ERR_INVALID_BUFFER);
  // A stride for 24 bits is short for 32.
  EXPECT_EQ(camera_.SetVideoParams(input_.Buffer(), output_.Buffer(), 32, IMV_VIEW_PTZ, kCeiling),
            IMV_ERR_INVALID_BUFFER);
  // The largest sides pass (only described here, never rendered).
  IMV_Buffer largest = Input();
  largest.Width = largest.Height = IMV_MAX_SIDE;
  largest.Stride = IMV_MAX_SIDE * 3;
  IMV_CameraInterface fresh;
  EXPECT_EQ(fresh.SetInputVideoParams(&largest), IMV_OK);
}

TEST_F(BadInput, InputAndOutputMayNotShareMemory) {
  // One 64x96 allocation split into two 48-row pictures, top and bottom.
  LaidPicture shared(64, 96, 3);
  IMV_Buffer top = *shared.Buffer(), bottom = *shared.Buffer();
  top.Height = bottom.Height = 48;
  bottom.Data += 48 * bottom.Stride;
  EXPECT_EQ(camera_.SetVideoParams(&top, &bottom, 24, IMV_VIEW_PTZ, kCeiling), IMV_OK);  // touching, not sharing
  IMV_Buffer overlapping = bottom;
  // One byte back, bottom's first byte is top's last byte.
  overlapping.Data -= 1;
  EXPECT_EQ(camera_.SetVideoParams(&top, &overlapping, 24, IMV_VIEW_PTZ, kCeiling), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera_.SetVideoParams(&top, &top, 24, IMV_VIEW_PTZ, kCeiling), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera_.SetOutputVideoParams(&overlapping), IMV_ERR_INVALID_BUFFER);
  // Bottom-up output reaching down into the input.
  IMV_Buffer upward = bottom;
  upward.Stride = -upward.Stride;
  // With a negative stride, every row after the first reaches back into top, which is still the
  // input.
  EXPECT_EQ(camera_.SetOutputVideoParams(&upward), IMV_ERR_INVALID_BUFFER);
  IMV_Buffer inside = top;
  // A 10x2 picture 3 bytes into bottom lies inside the output. bottom is still the output, since
  // the refused calls above changed nothing.
  inside.Data = bottom.Data + 3;
  inside.Width = 10;
  inside.Height = 2;
  EXPECT_EQ(camera_.SetInputVideoParams(&inside), IMV_ERR_INVALID_BUFFER);
}

TEST_F(BadInput, AFailedSetterChangesNothing) {
  IMV_Buffer bad = Output();
  bad.Width = 0;
  std::memset(output_.Memory(), 7, output_.Size());
  // Both calls also ask for a wall camera; after their refusal the ceiling must still be in force.
  EXPECT_EQ(camera_.SetVideoParams(input_.Buffer(), &bad, 24, IMV_VIEW_PTZ, kWall), IMV_ERR_INVALID_BUFFER);
  EXPECT_EQ(camera_.SetVideoParams(input_.Buffer(), output_.Buffer(), 24, 2, kWall), IMV_ERR_INVALID_PARAMETER);
  uint32_t position = 0;
  camera_.GetCameraPosition(&position);
  EXPECT_EQ(position, kCeiling);
  EXPECT_EQ(camera_.SetLens("nothing"), IMV_ERR_UNKNOWN_LENS);
  ASSERT_EQ(camera_.Update(), IMV_OK);  // still the old pictures and lens
  // The middle byte is 7 before Update, so a changed value shows the render still used the
  // fixture's output.
  EXPECT_NE(output_.Memory()[output_.Size() / 2], 7);
}

TEST_F(BadInput, SettingsOutsideTheirRangeAreRefused) {
  // Each call has exactly one bad argument, and all must give IMV_ERR_INVALID_PARAMETER. The view
  // and reserved cases pass 1 where other calls pass 0.
  const std::pair<const char*, std::function<uint32_t(IMV_CameraInterface&)>> cases[] = {
      {"bits 16", [&](auto& c) { return c.SetVideoParams(input_.Buffer(), output_.Buffer(), 16, 1, 1); }},
      {"view type 0", [&](auto& c) { return c.SetVideoParams(input_.Buffer(), output_.Buffer(), 24, 0, 1); }},
      {"camera 4", [&](auto& c) { return c.SetVideoParams(input_.Buffer(), output_.Buffer(), 24, 1, 4); }},
      {"camera 0", [](auto& c) { return c.SetCameraPosition(0); }},
      {"filtering 2", [](auto& c) { return c.SetFiltering(2); }},
      {"no lens name", [](auto& c) { return c.SetLens(nullptr); }},
      {"view 1", [](auto& c) { float p = 0; return c.SetPosition(&p, nullptr, nullptr, 1, 0); }},
      {"reserved 1", [](auto& c) { float p = 0; return c.SetPosition(&p, nullptr, nullptr, 0, 1); }},
      {"pan NaN", [](auto& c) { float p = NAN; return c.SetPosition(&p, nullptr, nullptr, 0, 0); }},
      {"zoom infinite", [](auto& c) { float z = INFINITY; return c.SetPosition(nullptr, nullptr, &z, 0, 0); }},
      {"get view 2", [](auto& c) { float p = 0; return c.GetPosition(&p, nullptr, nullptr, 2); }},
      {"no camera position out", [](auto& c) { return c.GetCameraPosition(nullptr); }},
      {"no view type out", [](auto& c) { return c.GetViewType(nullptr); }},
      {"no projection out", [](auto& c) { float f; return c.GetProjectionType(nullptr, &f); }},
      {"no zoom limit out", [](auto& c) { float f; return c.GetZoomLimits(&f, nullptr); }},
      {"zero vector", [](auto& c) { float p, t; return c.GetPositionFrom3D(0, 0, 0, &p, &t); }},
      {"NaN vector", [](auto& c) { float p, t; return c.GetPositionFrom3D(NAN, 1, 0, &p, &t); }},
      {"no 3D out", [](auto& c) { float x, y; return c.Get3DFromPosition(0, 0, &x, &y, nullptr); }},
      {"tilt 91", [](auto& c) { float x, y, z; return c.Get3DFromPosition(0, 91, &x, &y, &z); }},
      {"no point out", [](auto& c) { float p; return c.GetPositionFromOutputVideoPoint(1, 1, &p, nullptr); }},
  };
  for (const auto& [what, call] : cases) EXPECT_EQ(call(camera_), IMV_ERR_INVALID_PARAMETER) << what;
}

TEST_F(BadInput, PolygonsOfNoPointsOrTooManyAreRefused) {
  std::vector<int32_t> xs(5000, 10), ys(5000, 10);
  float pan = 0, tilt = 0, zoom = 0;
  // Counts of 0, below 0 and above 4096 are refused; exactly 4096 is accepted.
  for (int32_t count : {0, -1, 4097, 5000}) {
    EXPECT_EQ(camera_.GetPositionFromOutputVideoPolygon(count, xs.data(), ys.data(), &pan, &tilt, &zoom),
              IMV_ERR_INVALID_PARAMETER)
        << count;
    EXPECT_EQ(camera_.GetPositionFromInputVideoPolygon(count, xs.data(), ys.data(), 64, 48, &pan, &tilt, &zoom),
              IMV_ERR_INVALID_PARAMETER)
        << count;
  }
  EXPECT_EQ(camera_.GetPositionFromOutputVideoPolygon(4096, xs.data(), ys.data(), &pan, &tilt, &zoom), IMV_OK);
  EXPECT_EQ(camera_.GetPositionFromInputVideoPolygon(1, nullptr, ys.data(), &pan, &tilt, &zoom),
            IMV_ERR_INVALID_PARAMETER);
  EXPECT_EQ(camera_.GetPositionFromInputVideoPolygon(1, xs.data(), nullptr, &pan, &tilt, &zoom),
            IMV_ERR_INVALID_PARAMETER);
  EXPECT_EQ(camera_.GetPositionFromInputVideoPolygon(1, xs.data(), ys.data(), &pan, &tilt, nullptr),
            IMV_ERR_INVALID_PARAMETER);
  // The explicit-size form refuses a picture width of 0.
  EXPECT_EQ(camera_.GetPositionFromOutputVideoPolygon(1, xs.data(), ys.data(), 0, 24, &pan, &tilt, &zoom),
            IMV_ERR_INVALID_PARAMETER);
  // A point off the picture it is given in.
  const int32_t offX[] = {10, 32}, offY[] = {10, 10};
  // x = 32 is one past the 32-wide output, but inside the 33-wide picture given explicitly.
  EXPECT_EQ(camera_.GetPositionFromOutputVideoPolygon(2, offX, offY, &pan, &tilt, &zoom), IMV_ERR_OUTSIDE_PICTURE);
  EXPECT_EQ(camera_.GetPositionFromOutputVideoPolygon(2, offX, offY, 33, 24, &pan, &tilt, &zoom), IMV_OK);
  const int32_t corner[] = {0}, cornerY[] = {0};  // outside the input's circle
  EXPECT_EQ(camera_.GetPositionFromInputVideoPolygon(1, corner, cornerY, &pan, &tilt, &zoom), IMV_ERR_OUTSIDE_PICTURE);
}

TEST(LensSDKNotReady, NothingRendersOrMapsBeforeTheLensAndBothPictures) {
  LaidPicture input(64, 48, 3), output(32, 24, 3);
  float pan = 0, tilt = 0, zoom = 0;
  const int32_t xs[] = {1}, ys[] = {1};
  // Every render and picture mapping must report IMV_ERR_NOT_READY while a lens or a picture is
  // missing.
  auto expectNotReady = [&](IMV_CameraInterface& c) {
    EXPECT_EQ(c.Update(), IMV_ERR_NOT_READY);
    EXPECT_EQ(c.GetPositionFromInputVideoPoint(32, 24, &pan, &tilt), IMV_ERR_NOT_READY);
    EXPECT_EQ(c.GetPositionFromOutputVideoPoint(16, 12, &pan, &tilt), IMV_ERR_NOT_READY);
    EXPECT_EQ(c.GetPositionFromInputVideoPolygon(1, xs, ys, &pan, &tilt, &zoom), IMV_ERR_NOT_READY);
    EXPECT_EQ(c.GetPositionFromOutputVideoPolygon(1, xs, ys, 10, 10, &pan, &tilt, &zoom), IMV_ERR_NOT_READY);
  };
  IMV_CameraInterface noLens;
  ASSERT_EQ(noLens.SetVideoParams(input.Buffer(), output.Buffer(), 24, IMV_VIEW_PTZ, kCeiling), IMV_OK);
  expectNotReady(noLens);
  IMV_CameraInterface noOutput;
  ASSERT_EQ(noOutput.SetLens("EQS180"), IMV_OK);
  ASSERT_EQ(noOutput.SetInputVideoParams(input.Buffer()), IMV_OK);
  expectNotReady(noOutput);
  ASSERT_EQ(noOutput.SetOutputVideoParams(output.Buffer()), IMV_OK);
  // Once the output is set, the same interface renders.
  EXPECT_EQ(noOutput.Update(), IMV_OK);
  // The position queries need no set-up.
  IMV_CameraInterface fresh;
  float x = 0, y = 0, z = 0;
  EXPECT_EQ(fresh.Get3DFromPosition(10, 20, &x, &y, &z), IMV_OK);
  EXPECT_EQ(fresh.GetPositionFrom3D(x, y, z, &pan, &tilt), IMV_OK);
}

// Exact-size pictures, the smallest and oddest sizes, every position and both zoom
// limits: nothing is read or written outside either picture (AddressSanitizer watches).
TEST(LensSDKBounds, NoAccessOutsideEitherPictureAtAnyPositionOrSize) {
  // Tiny sizes with odd sides, down to 1x1, so no picture has a row or a column to spare.
  const std::pair<uint32_t, uint32_t> inputs[] = {{3, 5}, {1, 1}, {2, 7}, {5, 3}}, outputs[] = {{1, 1}, {3, 5}, {7, 2}};
  for (auto [inWidth, inHeight] : inputs) {
    for (auto [outWidth, outHeight] : outputs) {
      for (uint32_t bits : {24u, 32u}) {
        for (bool bottomUp : {false, true}) {
          LaidPicture input(inWidth, inHeight, bits / 8, {bottomUp, 0});
          // The output's layout is the opposite of the input's and carries 1 byte of padding, so
          // both stride directions meet in each combination.
          LaidPicture output(outWidth, outHeight, bits / 8, {!bottomUp, 1});
          std::memset(input.Memory(), 0xFF, input.Size());
          for (int lens : {0, 2}) {
            for (uint32_t camera : {kCeiling, kWall}) {
              IMV_CameraInterface c;
              ASSERT_EQ(c.SetLens(kLenses[lens].name), IMV_OK);
              ASSERT_EQ(c.SetVideoParams(input.Buffer(), output.Buffer(), bits, IMV_VIEW_PTZ, camera), IMV_OK);
              ASSERT_EQ(c.SetZoomLimits(1, 170), IMV_OK);
              for (uint32_t filtering : {IMV_FILTER_NEAREST, IMV_FILTER_BILINEAR}) {
                c.SetFiltering(filtering);
                // Pans step from -180 to 180 by 60 and tilts from -90 to 90 by 45, reaching both
                // poles and both ends of the pan.
                for (float pan = -180; pan <= 180; pan += 60) {
                  for (float tilt = -90; tilt <= 90; tilt += 45) {
                    for (float zoom : {1.0f, 170.0f}) {
                      c.SetPosition(&pan, &tilt, &zoom, 0, 0);
                      // Only success is checked here; any access outside either picture is left
                      // for AddressSanitizer to report.
                      ASSERT_EQ(c.Update(), IMV_OK);
                    }
                  }
                }
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace

/*
 * Implements the geometry helpers: conversions between degrees, pan and tilt, and world
 * directions, the fixed lens table, the axes of each camera position, and two projections.
 * FisheyePicture maps camera-space directions to picture positions and back with an equidistant or
 * equisolid radius law, using a circle centred on the picture. PtzView turns output positions into
 * world rays. In world coordinates pan 0 looks along +y, pan 90 along +x, and tilt 90 along +z.
 */
#include "outside/lens_sdk/lens_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace lens_sdk {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

double Norm(Vec3 a) { return std::sqrt(Dot(a, a)); }

// atan2 of the cross product's length and the dot product stays precise for nearly parallel
// vectors, where acos of a dot product loses accuracy.
double AngleBetween(Vec3 a, Vec3 b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

double Radians(double degrees) { return degrees * (kPi / 180.0); }
double Degrees(double radians) { return radians * (180.0 / kPi); }

// fmod keeps the sign of its input, so p starts in (-360, 360) before the shifts. For example,
// -540 gives -180 and then 180, and 540 stays 180.
double WrapPan(double degrees) {
  double p = std::fmod(degrees, 360.0);
  if (p <= -180.0) p += 360.0;
  if (p > 180.0) p -= 360.0;
  return p;
}

Vec3 DirectionOf(double panDegrees, double tiltDegrees) {
  const double p = Radians(panDegrees), t = Radians(tiltDegrees);
  return {std::cos(t) * std::sin(p), std::cos(t) * std::cos(p), std::sin(t)};
}

// Pan comes from atan2(x, y) and tilt from atan2 against the horizontal length, which inverts
// DirectionOf with tilt in [-90, 90].
bool PositionOf(Vec3 v, double& panDegrees, double& tiltDegrees) {
  const double n = Norm(v);
  if (!std::isfinite(n) || n == 0.0) return false;
  panDegrees = WrapPan(Degrees(std::atan2(v.x, v.y)));
  tiltDegrees = Degrees(std::atan2(v.z, std::hypot(v.x, v.y)));
  return true;
}

namespace {

constexpr SLensDescription kLenses[] = {
    {"EQD180", 180.0f, IMV_LENS_EQUIDISTANT},
    {"EQS180", 180.0f, IMV_LENS_EQUISOLID},
    {"EQD200", 200.0f, IMV_LENS_EQUIDISTANT},
};

}  // namespace

int32_t LensCount() { return int32_t(std::size(kLenses)); }
const SLensDescription* Lenses() { return kLenses; }

// Names compare at most sizeof Name characters through strncmp.
const SLensDescription* FindLens(const char* name) {
  if (name == nullptr) return nullptr;
  for (const SLensDescription& lens : kLenses) {
    if (std::strncmp(lens.Name, name, sizeof lens.Name) == 0) return &lens;
  }
  return nullptr;
}

// Right is +x in every case. The ceiling looks along -z, the ground along +z, and the wall
// horizontally along +y.
bool AxesOf(uint32_t cameraPosition, CameraAxes& axes) {
  constexpr Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, minusY{0, -1, 0}, minusZ{0, 0, -1};
  switch (cameraPosition) {
    case IMV_CAMERA_CEILING:
      axes = {x, minusY, minusZ};
      return true;
    case IMV_CAMERA_GROUND:
      axes = {x, y, z};
      return true;
    case IMV_CAMERA_WALL:
      axes = {x, minusZ, y};
      return true;
    default:
      return false;
  }
}

// Agrees with AxesOf: the ceiling's axis -z has tilt -90 and the ground's +z has tilt 90. The wall
// and unknown positions give 0.
double AxisTilt(uint32_t cameraPosition) {
  switch (cameraPosition) {
    case IMV_CAMERA_CEILING:
      return -90.0;
    case IMV_CAMERA_GROUND:
      return 90.0;
    default:
      return 0.0;
  }
}

// The circle has its centre in the middle of the picture and a radius of half the shorter side.
// For example, 1920 x 1080 gives centre (960, 540) and radius 540. A 180-degree lens gives
// thetaMax 90 degrees.
FisheyePicture::FisheyePicture(const SLensDescription& lens, const CameraAxes& axes, uint32_t width, uint32_t height)
    : axes_(axes),
      equisolid_(lens.Model == IMV_LENS_EQUISOLID),
      cx_(width / 2.0),
      cy_(height / 2.0),
      radius_(std::min(width, height) / 2.0),
      thetaMax_(Radians(lens.FieldOfView / 2.0)),
      sinHalfMax_(std::sin(thetaMax_ / 2.0)) {}

// Both laws give radius_ at thetaMax. Equidistant grows linearly with theta, and equisolid follows
// sin(theta / 2).
double FisheyePicture::RadiusAt(double theta) const {
  return equisolid_ ? radius_ * std::sin(theta / 2.0) / sinHalfMax_ : radius_ * theta / thetaMax_;
}

void FisheyePicture::ProjectCamera(Vec3 c, double& u, double& v) const {
  const double s = std::sqrt(c.x * c.x + c.y * c.y);
  const double r = RadiusAt(std::atan2(s, c.z));
  if (s == 0.0) {
    // On the axis, or straight behind it (where any azimuth is as good as another).
    u = cx_ + r;
    v = cy_;
    return;
  }
  u = cx_ + r * c.x / s;
  v = cy_ + r * c.y / s;
}

bool FisheyePicture::InsideCircle(double u, double v) const {
  const double du = u - cx_, dv = v - cy_;
  return du * du + dv * dv <= radius_ * radius_;
}

bool FisheyePicture::Unproject(double u, double v, Vec3& world) const {
  if (!InsideCircle(u, v)) return false;
  const double du = u - cx_, dv = v - cy_;
  const double r = std::hypot(du, dv);
  // This inverts RadiusAt. The min keeps asin's argument at most 1 when rounding puts r slightly
  // past the radius.
  const double theta = equisolid_ ? 2.0 * std::asin(std::min(1.0, r / radius_ * sinHalfMax_)) : r / radius_ * thetaMax_;
  const double sinTheta = std::sin(theta);
  // At the centre, where r is 0, the direction is the axis itself.
  const double a = r > 0.0 ? sinTheta * du / r : 0.0, b = r > 0.0 ? sinTheta * dv / r : 0.0;
  world = a * axes_.right + b * axes_.down + std::cos(theta) * axes_.axis;
  return true;
}

// right_ is horizontal and perpendicular to forward_, and down_ is forward_ x right_. For pan 0
// and tilt 0 that gives (0, 0, -1). With zoom 90 and width 640 the focal length is 320, so the ray
// at u = 0 lies 45 degrees off forward.
PtzView::PtzView(double panDegrees, double tiltDegrees, double zoomDegrees, uint32_t width, uint32_t height)
    : forward_(DirectionOf(panDegrees, tiltDegrees)),
      right_{std::cos(Radians(panDegrees)), -std::sin(Radians(panDegrees)), 0.0},
      down_(Cross(forward_, right_)),
      focal_(width / 2.0 / std::tan(Radians(zoomDegrees) / 2.0)),
      halfWidth_(width / 2.0),
      halfHeight_(height / 2.0) {}

}  // namespace lens_sdk

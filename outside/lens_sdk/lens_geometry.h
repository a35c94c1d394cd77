// The lens SDK's geometry (see outside/lens_sdk.h): directions and positions, the lenses,
// the fisheye picture of a camera position, and the rays of a PTZ view. Double precision.
#pragma once

#include <cstdint>

#include "outside/lens_sdk.h"

namespace lens_sdk {

struct Vec3 {
  double x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(Vec3 a);
// Angle between two non-zero vectors, in radians, accurate for small angles too.
double AngleBetween(Vec3 a, Vec3 b);

double Radians(double degrees);
double Degrees(double radians);
// Into (-180, 180].
double WrapPan(double degrees);

Vec3 DirectionOf(double panDegrees, double tiltDegrees);
// The position that looks along v; false for a zero or non-finite vector.
bool PositionOf(Vec3 v, double& panDegrees, double& tiltDegrees);

// The lens descriptions, and the one of a name (null when unknown).
int32_t LensCount();
const SLensDescription* Lenses();
const SLensDescription* FindLens(const char* name);

// The camera's axes in world coordinates; false for an unknown camera position.
struct CameraAxes {
  Vec3 right, down, axis;
};
bool AxesOf(uint32_t cameraPosition, CameraAxes& axes);
// The tilt of the optical axis: where a change of camera position aims the view.
double AxisTilt(uint32_t cameraPosition);

// Where a lens on a camera puts each direction in a picture of width x height.
class FisheyePicture {
public:
  FisheyePicture(const SLensDescription& lens, const CameraAxes& axes, uint32_t width, uint32_t height);

  // Radius on the picture of a direction at theta radians from the axis; continues beyond
  // the lens's field.
  double RadiusAt(double theta) const;
  // The picture position of a direction given in camera coordinates (right, down, axis),
  // not necessarily unit. Beyond the field the position lies outside the circle.
  void ProjectCamera(Vec3 c, double& u, double& v) const;
  void Project(Vec3 world, double& u, double& v) const { ProjectCamera(ToCamera(world), u, v); }
  // The direction of picture position (u, v); false outside the circle.
  bool Unproject(double u, double v, Vec3& world) const;
  bool InsideCircle(double u, double v) const;

  Vec3 ToCamera(Vec3 world) const { return {Dot(world, axes_.right), Dot(world, axes_.down), Dot(world, axes_.axis)}; }
  double CentreX() const { return cx_; }
  double CentreY() const { return cy_; }
  double Radius() const { return radius_; }
  double ThetaMax() const { return thetaMax_; }

private:
  CameraAxes axes_;
  bool equisolid_;
  double cx_, cy_, radius_, thetaMax_, sinHalfMax_;
};

// The rays of a PTZ view of width x height: Ray(u, v) at continuous output position (u, v)
// (pixel (i, j) has its centre at (i + 1/2, j + 1/2)); not unit length.
class PtzView {
public:
  PtzView(double panDegrees, double tiltDegrees, double zoomDegrees, uint32_t width, uint32_t height);
  Vec3 Ray(double u, double v) const { return (u - halfWidth_) * right_ + (v - halfHeight_) * down_ + focal_ * forward_; }
  Vec3 Forward() const { return forward_; }

private:
  Vec3 forward_, right_, down_;
  double focal_, halfWidth_, halfHeight_;
};

}  // namespace lens_sdk

/*
 * Implements the double-precision model declared in lens_model.h: vector helpers, the three lens
 * descriptions, the frame of each camera position, the fisheye projection both ways, the ray of an
 * output pixel, and a picture whose colours store each pixel's viewing direction. ToPicture and
 * FromPicture measure theta from the camera axis and phi from its right axis toward its down axis,
 * and undo each other inside the circle. DirectionPicture is built on FromPicture, and
 * DecodeDirection undoes its byte encoding.
 */
#include "outside/tests/lens_model.h"

#include <algorithm>
#include <cmath>

namespace lens_model {

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double d) { return d * kPi / 180.0; }

V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }

}  // namespace

const Lens kLenses[3] = {{"EQD180", 180, false}, {"EQS180", 180, true}, {"EQD200", 200, false}};

V3 Dir(double panDegrees, double tiltDegrees) {
  const double p = Rad(panDegrees), t = Rad(tiltDegrees);
  // Pan turns from +y toward +x and tilt rises toward +z. For example, pan 0 with tilt -90 gives
  // (0, 0, -1), the axis of camera position 1.
  return {std::cos(t) * std::sin(p), std::cos(t) * std::cos(p), std::sin(t)};
}

double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double AngleDegrees(V3 a, V3 b) { return std::atan2(Length(Cross(a, b)), Dot(a, b)) * 180.0 / kPi; }

Camera CameraAt(uint32_t position) {
  // Each frame is right-handed: right × down equals axis. Any position other than 1 and 2 gets the
  // frame of position 3.
  switch (position) {
    case 1:
      return {1, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    case 2:
      return {2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    default:
      return {3, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  }
}

// The image circle fits the shorter side; a 640x480 picture gives 240.
double Fisheye::Radius() const { return std::min(width, height) / 2; }

void Fisheye::ToPicture(V3 d, double& u, double& v) const {
  const double n = Length(d);
  const double theta = std::acos(std::clamp(Dot(d, camera.axis) / n, -1.0, 1.0));
  const double phi = std::atan2(Dot(d, camera.down), Dot(d, camera.right));
  const double thetaMax = Rad(lens.fieldOfView / 2);
  // Equidistant lenses grow the radius linearly with theta, equisolid ones with sin(theta/2). Both
  // are scaled so that theta = thetaMax lands on Radius(). Directions beyond the field give r
  // above Radius(), so InsideBy turns negative there.
  const double r = lens.equisolid ? Radius() * std::sin(theta / 2) / std::sin(thetaMax / 2)
                                  : Radius() * theta / thetaMax;
  u = width / 2 + r * std::cos(phi);
  v = height / 2 + r * std::sin(phi);
}

bool Fisheye::InField(V3 d) const {
  return std::acos(std::clamp(Dot(d, camera.axis) / Length(d), -1.0, 1.0)) <= Rad(lens.fieldOfView / 2);
}

V3 Fisheye::FromPicture(double u, double v) const {
  const double du = u - width / 2, dv = v - height / 2;
  const double r = std::hypot(du, dv), phi = std::atan2(dv, du);
  const double thetaMax = Rad(lens.fieldOfView / 2);
  // Inverts ToPicture's radius law, then builds the direction in the camera's right, down and axis
  // frame.
  const double theta =
      lens.equisolid ? 2 * std::asin(r / Radius() * std::sin(thetaMax / 2)) : r / Radius() * thetaMax;
  return Add(Add(Scale(std::sin(theta) * std::cos(phi), camera.right), Scale(std::sin(theta) * std::sin(phi), camera.down)),
             Scale(std::cos(theta), camera.axis));
}

double Fisheye::InsideBy(double u, double v) const { return Radius() - std::hypot(u - width / 2, v - height / 2); }

V3 OutputRay(double pan, double tilt, double zoom, double width, double height, double u, double v) {
  const V3 forward = Dir(pan, tilt);
  // right has z = 0, so the output view never rolls. down = forward × right points downward; at
  // tilt 0 its z component is -1.
  const V3 right{std::cos(Rad(pan)), -std::sin(Rad(pan)), 0};
  const V3 down = Cross(forward, right);
  // The focal length in pixels comes from the horizontal field of view zoom. For example, width
  // 160 and zoom 90 give f = 80.
  const double f = width / 2 / std::tan(Rad(zoom) / 2);
  return Add(Add(Scale(u - width / 2, right), Scale(v - height / 2, down)), Scale(f, forward));
}

Picture DirectionPicture(const Fisheye& fisheye, uint32_t bytesPerPixel) {
  Picture p{uint32_t(fisheye.width), uint32_t(fisheye.height), bytesPerPixel, {}};
  p.pixels.assign(size_t(p.width) * p.height * bytesPerPixel, 255);
  // Maps each component from [-1, 1] to 0..255. For example, 0 becomes lround(127.5) = 128.
  auto encode = [](double c) { return uint8_t(std::lround((c + 1) / 2 * 255)); };
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      uint8_t* px = p.At(x, y);
      // Pixel centres decide inside or outside. Outside pixels get 128 in their first three bytes
      // and keep 255 in any fourth.
      if (fisheye.InsideBy(x + 0.5, y + 0.5) < 0) {
        px[0] = px[1] = px[2] = 128;
        continue;
      }
      const V3 d = fisheye.FromPicture(x + 0.5, y + 0.5);
      px[0] = encode(d.x);
      px[1] = encode(d.y);
      px[2] = encode(d.z);
    }
  }
  return p;
}

V3 DecodeDirection(const uint8_t* pixel) {
  // Inverse of the encoding, off by at most about 1/255 per component. For example, 128 decodes to
  // about 0.0039.
  auto decode = [](uint8_t b) { return b / 255.0 * 2 - 1; };
  return {decode(pixel[0]), decode(pixel[1]), decode(pixel[2])};
}

}  // namespace lens_model

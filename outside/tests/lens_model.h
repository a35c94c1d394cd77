// The lens SDK's geometry as the tests compute it on their own, in double precision,
// straight from the formulas of outside/lens_sdk.h (angles and azimuths with the
// trigonometric functions, where the SDK avoids them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lens_model {

struct V3 {
  double x, y, z;
};

V3 Dir(double panDegrees, double tiltDegrees);
double Dot(V3 a, V3 b);
// Degrees between two non-zero vectors.
double AngleDegrees(V3 a, V3 b);

struct Lens {
  const char* name;
  double fieldOfView;
  bool equisolid;
};
extern const Lens kLenses[3];

struct Camera {
  uint32_t position;
  V3 right, down, axis;
};
Camera CameraAt(uint32_t position);

// A lens on a camera, seen in a picture of width x height.
struct Fisheye {
  Lens lens;
  Camera camera;
  double width, height;

  double Radius() const;
  // Picture position of a direction; also beyond the field.
  void ToPicture(V3 d, double& u, double& v) const;
  // Whether a direction lies within the field of the lens.
  bool InField(V3 d) const;
  // The direction at a picture position inside the circle.
  V3 FromPicture(double u, double v) const;
  // How far a picture position lies inside the circle (negative outside).
  double InsideBy(double u, double v) const;
};

// The direction that output pixel position (u, v) looks along.
V3 OutputRay(double pan, double tilt, double zoom, double width, double height, double u, double v);

// A picture, top row first, rows of width * bytesPerPixel bytes.
struct Picture {
  uint32_t width, height, bytesPerPixel;
  std::vector<uint8_t> pixels;
  uint8_t* At(uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * bytesPerPixel]; }
  const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * bytesPerPixel]; }
};

// The fisheye picture whose colours encode, per pixel, the direction its centre sees (B,
// G, R from x, y, z in [-1, 1]); grey outside the circle; alpha 255.
Picture DirectionPicture(const Fisheye& fisheye, uint32_t bytesPerPixel);
V3 DecodeDirection(const uint8_t* pixel);

}  // namespace lens_model

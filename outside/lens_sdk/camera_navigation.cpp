// IMV_CameraInterface: the view's position and zoom, and the mapping of points and
// polygons of either picture to positions.
#include <algorithm>
#include <cmath>

#include "outside/lens_sdk.h"
#include "outside/lens_sdk/camera_state.h"

using namespace lens_sdk;

// A pan that lands on -180 after conversion to float is answered as 180, keeping every answer in
// (-180, 180].
float lens_sdk::PanAsFloat(double pan) {
  const float p = float(WrapPan(pan));
  return p == -180.0f ? 180.0f : p;
}

namespace {

// Null counts as finite because null means keep that value; NaN and infinities are rejected.
bool Finite(const float* value) { return value == nullptr || std::isfinite(*value); }

void WriteIfGiven(float* to, float value) {
  if (to != nullptr) *to = value;
}

// Pan and tilt are written only when PositionOf finds a position, so a failure leaves both
// untouched.
uint32_t AnswerPosition(Vec3 direction, float* pan, float* tilt) {
  double p = 0, t = 0;
  if (!PositionOf(direction, p, t)) return IMV_ERR_INVALID_PARAMETER;
  *pan = PanAsFloat(p);
  *tilt = float(t);
  return IMV_OK;
}

// The direction seen at a continuous position of the input or the output picture; false
// when it lies outside the lens's field.
bool InputDirection(const CameraState& s, double u, double v, Vec3& direction) {
  return s.Picture().Unproject(u, v, direction);
}

// The view's ray is turned into camera axes, and its angle from the optical axis, atan2(sideways
// length, forward part), is compared with half the lens's field; a ray along the axis gives 0.
bool OutputDirection(const CameraState& s, double u, double v, Vec3& direction) {
  const FisheyePicture picture = s.Picture();
  direction = s.View().Ray(u, v);
  const Vec3 c = picture.ToCamera(direction);
  return std::atan2(std::hypot(c.x, c.y), c.z) <= picture.ThetaMax();
}

using DirectionOfPosition = bool (*)(const CameraState&, double, double, Vec3&);

uint32_t PointPosition(const CameraState& s, const IMV_Buffer& buffer, DirectionOfPosition direction,
                       int32_t x, int32_t y, float* pan, float* tilt) {
  // Output pointers are checked before readiness and readiness before bounds, so a null pointer is
  // reported even without set-up.
  if (pan == nullptr || tilt == nullptr) return IMV_ERR_INVALID_PARAMETER;
  if (!s.Ready()) return IMV_ERR_NOT_READY;
  // Negative values are rejected first, so the unsigned casts cannot turn them into large in-range
  // numbers.
  if (x < 0 || y < 0 || uint32_t(x) >= buffer.Width || uint32_t(y) >= buffer.Height) return IMV_ERR_OUTSIDE_PICTURE;
  Vec3 d{};
  // The pixel is sampled at its centre, e.g. pixel (10, 4) at (10.5, 4.5).
  if (!direction(s, x + 0.5, y + 0.5, d)) return IMV_ERR_OUTSIDE_PICTURE;
  return AnswerPosition(d, pan, tilt);
}

// width and height: the size of the picture the points refer to; 0 for the buffer's own.
uint32_t PolygonPosition(const CameraState& s, const IMV_Buffer& buffer, DirectionOfPosition direction,
                         int32_t count, const int32_t* xs, const int32_t* ys, int32_t width, int32_t height,
                         float* pan, float* tilt, float* zoom) {
  if (count < 1 || count > IMV_MAX_POLYGON_POINTS || xs == nullptr || ys == nullptr || pan == nullptr ||
      tilt == nullptr || zoom == nullptr || width < 0 || height < 0) {
    return IMV_ERR_INVALID_PARAMETER;
  }
  if (!s.Ready()) return IMV_ERR_NOT_READY;
  // Zero means the points are in buffer pixels; the public overloads with a size reject values
  // below 1 before getting here.
  const double fromWidth = width > 0 ? width : double(buffer.Width), fromHeight = height > 0 ? height : double(buffer.Height);
  // Two passes over the points (the mean, then the widest angle from it) rather than a
  // list of their directions: no allocation.
  auto pointDirection = [&](int32_t k, Vec3& d) {
    if (xs[k] < 0 || ys[k] < 0 || xs[k] >= fromWidth || ys[k] >= fromHeight) return false;
    // Example: x 99 in a 200-wide picture on a 400-wide buffer gives u = 99.5 * 400 / 200 = 199.
    const double u = (xs[k] + 0.5) * buffer.Width / fromWidth, v = (ys[k] + 0.5) * buffer.Height / fromHeight;
    return direction(s, u, v, d);
  };
  Vec3 sum{0, 0, 0};
  for (int32_t k = 0; k < count; ++k) {
    Vec3 d{};
    if (!pointDirection(k, d)) return IMV_ERR_OUTSIDE_PICTURE;
    // Each direction is normalised first, so every point weighs the same in the mean whatever
    // length the projection returns.
    sum = sum + (1.0 / Norm(d)) * d;
  }
  // The threshold grows with count, since the sum of count unit vectors can be up to count long;
  // two opposite directions sum to nearly 0.
  if (Norm(sum) < 1e-9 * count) return IMV_ERR_INVALID_PARAMETER;  // directions that cancel out
  double widest = 0;
  for (int32_t k = 0; k < count; ++k) {
    Vec3 d{};
    // The result is ignored because the first pass already succeeded for every point with the same
    // state.
    pointDirection(k, d);
    widest = std::max(widest, AngleBetween(sum, d));
  }
  if (uint32_t status = AnswerPosition(sum, pan, tilt); status != IMV_OK) return status;
  *zoom = std::clamp(float(2.0 * Degrees(widest)), s.MinZoom, s.MaxZoom);
  return IMV_OK;
}

}  // namespace

uint32_t IMV_CameraInterface::SetPosition(float* pan, float* tilt, float* zoom, uint32_t view, uint32_t reserved) {
  CameraState& s = *state_;
  // All inputs are checked before any field changes, so a failed call keeps pan, tilt and zoom as
  // they were.
  if (view != 0 || reserved != 0 || !Finite(pan) || !Finite(tilt) || !Finite(zoom)) return IMV_ERR_INVALID_PARAMETER;
  // For example, pan 190 is stored as -170, tilt 100 as 90, and zoom 200 as the upper limit.
  if (pan != nullptr) s.Pan = PanAsFloat(*pan);
  if (tilt != nullptr) s.Tilt = std::clamp(*tilt, -90.0f, 90.0f);
  if (zoom != nullptr) s.Zoom = std::clamp(*zoom, s.MinZoom, s.MaxZoom);
  // Writes back the values in force through the pointers given, so callers learn the wrapped and
  // clamped results.
  return GetPosition(pan, tilt, zoom, view);
}

uint32_t IMV_CameraInterface::GetPosition(float* pan, float* tilt, float* zoom, uint32_t view) {
  if (view != 0) return IMV_ERR_INVALID_PARAMETER;
  WriteIfGiven(pan, state_->Pan);
  WriteIfGiven(tilt, state_->Tilt);
  WriteIfGiven(zoom, state_->Zoom);
  return IMV_OK;
}

uint32_t IMV_CameraInterface::SetZoomLimits(float minZoom, float maxZoom) {
  // The test is written negated so that NaN, which fails every comparison, is rejected too.
  if (!(1.0f <= minZoom && minZoom <= maxZoom && maxZoom <= 170.0f)) return IMV_ERR_INVALID_PARAMETER;
  CameraState& s = *state_;
  s.MinZoom = minZoom;
  s.MaxZoom = maxZoom;
  // For example, zoom 90 with new limits 10..60 becomes 60.
  s.Zoom = std::clamp(s.Zoom, minZoom, maxZoom);
  return IMV_OK;
}

uint32_t IMV_CameraInterface::GetZoomLimits(float* minZoom, float* maxZoom) {
  if (minZoom == nullptr || maxZoom == nullptr) return IMV_ERR_INVALID_PARAMETER;
  *minZoom = state_->MinZoom;
  *maxZoom = state_->MaxZoom;
  return IMV_OK;
}

uint32_t IMV_CameraInterface::GetPositionFrom3D(float x, float y, float z, float* pan, float* tilt) {
  if (pan == nullptr || tilt == nullptr) return IMV_ERR_INVALID_PARAMETER;
  return AnswerPosition({x, y, z}, pan, tilt);
}

uint32_t IMV_CameraInterface::Get3DFromPosition(float pan, float tilt, float* x, float* y, float* z) {
  // The negated range test also rejects a NaN tilt; any finite pan is accepted.
  if (x == nullptr || y == nullptr || z == nullptr || !std::isfinite(pan) || !(tilt >= -90.0f && tilt <= 90.0f)) {
    return IMV_ERR_INVALID_PARAMETER;
  }
  const Vec3 d = DirectionOf(pan, tilt);
  *x = float(d.x);
  *y = float(d.y);
  *z = float(d.z);
  return IMV_OK;
}

uint32_t IMV_CameraInterface::GetPositionFromInputVideoPoint(int32_t x, int32_t y, float* pan, float* tilt) {
  return PointPosition(*state_, state_->Input, InputDirection, x, y, pan, tilt);
}

uint32_t IMV_CameraInterface::GetPositionFromOutputVideoPoint(int32_t x, int32_t y, float* pan, float* tilt) {
  return PointPosition(*state_, state_->Output, OutputDirection, x, y, pan, tilt);
}

uint32_t IMV_CameraInterface::GetPositionFromInputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                               float* pan, float* tilt, float* zoom) {
  // Passing 0, 0 tells PolygonPosition to take the points in buffer pixels.
  return PolygonPosition(*state_, state_->Input, InputDirection, count, xs, ys, 0, 0, pan, tilt, zoom);
}

uint32_t IMV_CameraInterface::GetPositionFromInputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                               int32_t width, int32_t height, float* pan, float* tilt,
                                                               float* zoom) {
  // Sizes below 1 are rejected here, since 0 would otherwise be read as the buffer's own size.
  if (width < 1 || height < 1) return IMV_ERR_INVALID_PARAMETER;
  return PolygonPosition(*state_, state_->Input, InputDirection, count, xs, ys, width, height, pan, tilt, zoom);
}

uint32_t IMV_CameraInterface::GetPositionFromOutputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                                float* pan, float* tilt, float* zoom) {
  return PolygonPosition(*state_, state_->Output, OutputDirection, count, xs, ys, 0, 0, pan, tilt, zoom);
}

uint32_t IMV_CameraInterface::GetPositionFromOutputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                                int32_t width, int32_t height, float* pan,
                                                                float* tilt, float* zoom) {
  if (width < 1 || height < 1) return IMV_ERR_INVALID_PARAMETER;
  return PolygonPosition(*state_, state_->Output, OutputDirection, count, xs, ys, width, height, pan, tilt, zoom);
}

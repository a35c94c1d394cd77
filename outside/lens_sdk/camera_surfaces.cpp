// IMV_CameraInterface: rectangle surfaces, kept and checked against the pixel format in
// force.
#include <array>
#include <cmath>
#include <new>

#include "outside/lens_sdk.h"
#include "outside/lens_sdk/buffer_checks.h"
#include "outside/lens_sdk/camera_state.h"

using namespace lens_sdk;

uint32_t IMV_CameraInterface::AddRectangleSurface(const IMV_Buffer* buffer, int32_t* id) {
  if (id == nullptr) return IMV_ERR_INVALID_PARAMETER;
  if (buffer == nullptr || !ValidBuffer(*buffer, state_->BytesPerPixel())) return IMV_ERR_INVALID_BUFFER;
  try {
    return state_->Surfaces.Add(*buffer, *id);
  } catch (const std::bad_alloc&) {
    return IMV_ERR_OUT_OF_MEMORY;
  }
}

uint32_t IMV_CameraInterface::RemoveRectangleSurface(int32_t id) { return state_->Surfaces.Remove(id); }

uint32_t IMV_CameraInterface::ShowRectangleSurface(int32_t id, bool show) { return state_->Surfaces.Show(id, show); }

uint32_t IMV_CameraInterface::SetRectangleSurfaceInputBuffer(int32_t id, const IMV_Buffer* buffer) {
  if (buffer == nullptr || !ValidBuffer(*buffer, state_->BytesPerPixel())) return IMV_ERR_INVALID_BUFFER;
  return state_->Surfaces.SetBuffer(id, *buffer);
}

uint32_t IMV_CameraInterface::SetRectangleSurfacePosition(int32_t id, float pan1, float tilt1, float pan2, float tilt2,
                                                         float pan3, float tilt3, float pan4, float tilt4) {
  const float pans[] = {pan1, pan2, pan3, pan4}, tilts[] = {tilt1, tilt2, tilt3, tilt4};
  std::array<Vec3, 4> corners{};
  for (size_t k = 0; k < corners.size(); ++k) {
    if (!std::isfinite(pans[k]) || !(tilts[k] >= -90.0f && tilts[k] <= 90.0f)) return IMV_ERR_INVALID_PARAMETER;
    corners[k] = DirectionOf(pans[k], tilts[k]);
  }
  return state_->Surfaces.SetCorners(id, corners);
}

uint32_t IMV_CameraInterface::SetRectangleSurfacePosition(int32_t id, float x1, float y1, float z1, float x2, float y2,
                                                         float z2, float x3, float y3, float z3, float x4, float y4,
                                                         float z4) {
  return state_->Surfaces.SetCorners(id, {Vec3{x1, y1, z1}, Vec3{x2, y2, z2}, Vec3{x3, y3, z3}, Vec3{x4, y4, z4}});
}

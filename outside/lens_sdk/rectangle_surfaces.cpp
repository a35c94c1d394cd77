/*
 * Keeps the rectangle surfaces in a vector, each with an id from a rising counter, its buffer, a
 * shown flag that starts false, and four corner vectors. Remove, Show, SetBuffer and SetCorners
 * look the surface up through Find, and an unknown id gives IMV_ERR_INVALID_PARAMETER.
 */
#include "outside/lens_sdk/rectangle_surfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lens_sdk {

// A linear search. The pointer stays valid only until the vector next changes.
RectangleSurfaces::Surface* RectangleSurfaces::Find(int32_t id) {
  auto it = std::find_if(surfaces_.begin(), surfaces_.end(), [id](const Surface& s) { return s.Id == id; });
  return it == surfaces_.end() ? nullptr : &*it;
}

uint32_t RectangleSurfaces::Add(const IMV_Buffer& buffer, int32_t& id) {
  // Ids are never reused. Once the counter reaches the int32 maximum, Add fails even if surfaces
  // have since been removed.
  if (nextId_ == std::numeric_limits<int32_t>::max()) return IMV_ERR_OUT_OF_MEMORY;
  surfaces_.push_back({nextId_, buffer, false, {}});
  // id and nextId_ change only after push_back has succeeded, so a throwing push_back leaves both
  // as they were.
  id = nextId_++;
  return IMV_OK;
}

uint32_t RectangleSurfaces::Remove(int32_t id) {
  Surface* s = Find(id);
  if (s == nullptr) return IMV_ERR_INVALID_PARAMETER;
  // Erasing by index keeps the remaining surfaces in their order.
  surfaces_.erase(surfaces_.begin() + (s - surfaces_.data()));
  return IMV_OK;
}

uint32_t RectangleSurfaces::Show(int32_t id, bool show) {
  Surface* s = Find(id);
  if (s == nullptr) return IMV_ERR_INVALID_PARAMETER;
  s->Shown = show;
  return IMV_OK;
}

uint32_t RectangleSurfaces::SetBuffer(int32_t id, const IMV_Buffer& buffer) {
  Surface* s = Find(id);
  if (s == nullptr) return IMV_ERR_INVALID_PARAMETER;
  s->Buffer = buffer;
  return IMV_OK;
}

uint32_t RectangleSurfaces::SetCorners(int32_t id, const std::array<Vec3, 4>& corners) {
  Surface* s = Find(id);
  const bool valid = std::all_of(corners.begin(), corners.end(), [](Vec3 c) {
    const double n = Norm(c);
    return std::isfinite(n) && n > 0.0;
  });
  // An unknown id and bad corners give the same error. Corners that pass are stored as given,
  // without normalising.
  if (s == nullptr || !valid) return IMV_ERR_INVALID_PARAMETER;
  s->Corners = corners;
  return IMV_OK;
}

}  // namespace lens_sdk

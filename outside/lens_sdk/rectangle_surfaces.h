// The rectangle surfaces of one camera interface: kept and checked, never drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "outside/lens_sdk.h"
#include "outside/lens_sdk/lens_geometry.h"

namespace lens_sdk {

class RectangleSurfaces {
public:
  // Statuses as the interface answers them; buffers are checked by the caller.
  uint32_t Add(const IMV_Buffer& buffer, int32_t& id);
  uint32_t Remove(int32_t id);
  uint32_t Show(int32_t id, bool show);
  uint32_t SetBuffer(int32_t id, const IMV_Buffer& buffer);
  // The four corners' directions, non-zero and finite.
  uint32_t SetCorners(int32_t id, const std::array<Vec3, 4>& corners);

private:
  struct Surface {
    int32_t Id;
    IMV_Buffer Buffer;
    bool Shown;
    std::array<Vec3, 4> Corners;
  };
  Surface* Find(int32_t id);

  std::vector<Surface> surfaces_;
  int32_t nextId_ = 1;
};

}  // namespace lens_sdk

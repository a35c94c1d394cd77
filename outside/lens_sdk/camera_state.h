// What one IMV_CameraInterface holds, shared by the files that implement its methods.
#pragma once

#include <cstdint>

#include "outside/lens_sdk.h"
#include "outside/lens_sdk/dewarp_map.h"
#include "outside/lens_sdk/lens_geometry.h"
#include "outside/lens_sdk/rectangle_surfaces.h"

namespace lens_sdk {

struct CameraState {
  const SLensDescription* Lens = nullptr;
  uint32_t Bits = 24;
  uint32_t CameraPosition = IMV_CAMERA_CEILING;
  uint32_t Filtering = IMV_FILTER_BILINEAR;
  bool HasInput = false, HasOutput = false;
  IMV_Buffer Input{}, Output{};
  float Pan = 0.0f, Tilt = -90.0f, Zoom = 90.0f;
  float MinZoom = 10.0f, MaxZoom = 120.0f;
  DewarpMap Map;
  RectangleSurfaces Surfaces;

  bool Ready() const { return Lens != nullptr && HasInput && HasOutput; }
  uint32_t BytesPerPixel() const;
  // Valid only when Ready().
  FisheyePicture Picture() const;
  PtzView View() const;
  MapSettings Settings() const;
};

// A position as the interface answers it: pan in (-180, 180] also after rounding to float.
float PanAsFloat(double pan);

}  // namespace lens_sdk

// The class's own name for its state, which the helpers of its files know by the one above.
struct IMV_CameraInterface::State : lens_sdk::CameraState {};

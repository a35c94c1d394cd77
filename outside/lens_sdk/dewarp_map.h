// The sampling map of a PTZ view: for every output pixel, where in the input picture its
// colour comes from. Building it costs far less than computing every pixel's direction:
// exact directions on a coarse grid, interpolated in between wherever the picture
// position varies smoothly enough, and exact per pixel where it does not (next to the
// point straight behind the lens, or in cells too wide for the view's zoom).
#pragma once

#include <cstdint>
#include <vector>

#include "outside/lens_sdk.h"

namespace lens_sdk {

// Where one output pixel takes its colour from: the 2 x 2 input pixels whose top left one
// is at byte XByte of row Row, weighted by FractionX and FractionY (0..128, the share of
// the right column and the lower row). Nearest sampling leaves both fractions 0. A pixel
// outside the lens's field is black.
struct Sample {
  uint16_t XByte;
  uint16_t Row;
  uint8_t FractionX;
  uint8_t FractionY;
  uint8_t Inside;
  uint8_t Unused;
};

constexpr int kFractionBits = 7;
constexpr int kFractionOne = 1 << kFractionBits;

// Everything a map depends on. Data pointers and strides are not among them: the map
// holds rows and columns, and the renderer applies the strides of the picture at hand.
struct MapSettings {
  const SLensDescription* Lens = nullptr;
  uint32_t CameraPosition = 0;
  uint32_t InputWidth = 0, InputHeight = 0;
  uint32_t OutputWidth = 0, OutputHeight = 0;
  uint32_t BytesPerPixel = 0;
  bool Bilinear = true;
  float Pan = 0, Tilt = 0, Zoom = 0;

  bool operator==(const MapSettings&) const = default;
};

class DewarpMap {
public:
  // Rebuilds the map unless it was built with these settings. Throws std::bad_alloc.
  void Prepare(const MapSettings& settings);
  const std::vector<Sample>& Samples() const { return samples_; }

private:
  MapSettings settings_;
  bool built_ = false;
  std::vector<Sample> samples_;
};

}  // namespace lens_sdk

// IMV_CameraInterface: construction, the lens descriptions, status texts, set-up and
// rendering. Navigation and mapping are in camera_navigation.cpp, surfaces in
// camera_surfaces.cpp.
#include <iterator>
#include <new>

#include "outside/lens_sdk.h"
#include "outside/lens_sdk/buffer_checks.h"
#include "outside/lens_sdk/camera_state.h"
#include "outside/lens_sdk/camera_type_check.h"
#include "outside/lens_sdk/dewarp_render.h"

using namespace lens_sdk;

// This is 0 only if Bits is neither 24 nor 32, and SetVideoParams stores only checked values.
uint32_t CameraState::BytesPerPixel() const { return lens_sdk::BytesPerPixel(Bits); }

// Dereferences Lens, so callers need a lens set; CameraPosition needs no check here because
// SetCameraPosition stores only positions AxesOf accepts.
FisheyePicture CameraState::Picture() const {
  CameraAxes axes{};
  AxesOf(CameraPosition, axes);
  return FisheyePicture(*Lens, axes, Input.Width, Input.Height);
}

PtzView CameraState::View() const { return PtzView(Pan, Tilt, Zoom, Output.Width, Output.Height); }

// These are the values that shape the sampling map; Data and Stride are left out, so a new Data
// pointer alone does not change these settings.
MapSettings CameraState::Settings() const {
  return {Lens,         CameraPosition,  Input.Width, Input.Height, Output.Width, Output.Height,
          BytesPerPixel(), Filtering == IMV_FILTER_BILINEAR, Pan, Tilt, Zoom};
}

IMV_CameraInterface::IMV_CameraInterface() : state_(new State) {}

IMV_CameraInterface::~IMV_CameraInterface() { delete state_; }

int32_t IMV_CameraInterface::StaticGetLensDescriptionCount() { return LensCount(); }

const SLensDescription* IMV_CameraInterface::StaticGetLensDescription() { return Lenses(); }

const char* IMV_CameraInterface::GetErrorString(int32_t status) {
  static const char* const kTexts[] = {
      "No error",
      "Invalid handle",
      "Invalid parameter",
      "Not ready: lens or video parameters missing",
      "Invalid buffer",
      "Unknown lens",
      "Point outside the picture",
      "Not a fisheye picture",
      "Out of memory",
      "Internal error",
  };
  // Negative numbers and any from 10 up fall through to the fixed text: 6 gives "Point outside the
  // picture", 12 gives "Unknown status".
  return status >= 0 && status < int32_t(std::size(kTexts)) ? kTexts[status] : "Unknown status";
}

namespace {

// The input or output picture a caller hands over, checked against the other one.
uint32_t CheckBuffer(const IMV_Buffer* buffer, uint32_t bytesPerPixel, bool hasOther, const IMV_Buffer& other) {
  if (buffer == nullptr || !ValidBuffer(*buffer, bytesPerPixel)) return IMV_ERR_INVALID_BUFFER;
  if (hasOther && !BuffersApart(*buffer, other, bytesPerPixel)) return IMV_ERR_INVALID_BUFFER;
  return IMV_OK;
}

// The input or the output picture alone, kept apart from the other one when that is set.
uint32_t SetOnePicture(const CameraState& s, const IMV_Buffer* buffer, IMV_Buffer& picture, bool& has,
                       const IMV_Buffer& other, bool hasOther) {
  // The buffer is checked against the bits already in force, not new ones; picture and has change
  // only after the check passes, so a failure leaves the state as it was.
  if (uint32_t status = CheckBuffer(buffer, s.BytesPerPixel(), hasOther, other); status != IMV_OK) return status;
  picture = *buffer;
  has = true;
  return IMV_OK;
}

}  // namespace

uint32_t IMV_CameraInterface::SetVideoParams(const IMV_Buffer* input, const IMV_Buffer* output, uint32_t bits,
                                             uint32_t viewType, uint32_t cameraPosition) {
  const uint32_t bytesPerPixel = lens_sdk::BytesPerPixel(bits);
  CameraAxes axes{};
  // Every argument is checked before any field is written, so a failed call changes nothing.
  if (bytesPerPixel == 0 || viewType != IMV_VIEW_PTZ || !AxesOf(cameraPosition, axes)) {
    return IMV_ERR_INVALID_PARAMETER;
  }
  // The input is checked alone first, which also guarantees input is non-null before the next line
  // reads *input.
  if (uint32_t status = CheckBuffer(input, bytesPerPixel, false, IMV_Buffer{}); status != IMV_OK) return status;
  if (uint32_t status = CheckBuffer(output, bytesPerPixel, true, *input); status != IMV_OK) return status;
  state_->Bits = bits;
  state_->Input = *input;
  state_->Output = *output;
  state_->HasInput = state_->HasOutput = true;
  // This cannot fail here, since AxesOf already accepted the position; it re-aims the view only
  // when the position differs from the current one.
  return SetCameraPosition(cameraPosition);
}

uint32_t IMV_CameraInterface::SetInputVideoParams(const IMV_Buffer* input) {
  return SetOnePicture(*state_, input, state_->Input, state_->HasInput, state_->Output, state_->HasOutput);
}

uint32_t IMV_CameraInterface::SetOutputVideoParams(const IMV_Buffer* output) {
  return SetOnePicture(*state_, output, state_->Output, state_->HasOutput, state_->Input, state_->HasInput);
}

uint32_t IMV_CameraInterface::SetLens(const char* name) {
  if (name == nullptr) return IMV_ERR_INVALID_PARAMETER;
  // The name must match exactly; the pointer stays valid because the descriptions live as long as
  // the library.
  const SLensDescription* lens = FindLens(name);
  if (lens == nullptr) return IMV_ERR_UNKNOWN_LENS;
  state_->Lens = lens;
  return IMV_OK;
}

uint32_t IMV_CameraInterface::SetCameraPosition(uint32_t cameraPosition) {
  CameraAxes axes{};
  if (!AxesOf(cameraPosition, axes)) return IMV_ERR_INVALID_PARAMETER;
  // Setting the same position again keeps pan and tilt; a new position keeps the zoom, e.g.
  // switching to the wall gives pan 0, tilt 0.
  if (cameraPosition != state_->CameraPosition) {
    state_->CameraPosition = cameraPosition;
    state_->Pan = 0.0f;
    state_->Tilt = float(AxisTilt(cameraPosition));
  }
  return IMV_OK;
}

uint32_t IMV_CameraInterface::GetCameraPosition(uint32_t* cameraPosition) {
  if (cameraPosition == nullptr) return IMV_ERR_INVALID_PARAMETER;
  *cameraPosition = state_->CameraPosition;
  return IMV_OK;
}

uint32_t IMV_CameraInterface::SetViewType(uint32_t viewType) {
  return viewType == IMV_VIEW_PTZ ? IMV_OK : IMV_ERR_INVALID_PARAMETER;
}

uint32_t IMV_CameraInterface::GetViewType(uint32_t* viewType) {
  if (viewType == nullptr) return IMV_ERR_INVALID_PARAMETER;
  *viewType = IMV_VIEW_PTZ;
  return IMV_OK;
}

uint32_t IMV_CameraInterface::SetProjectionType(uint32_t projectionType, const float*) {
  return projectionType == IMV_PROJECTION_RECTILINEAR ? IMV_OK : IMV_ERR_INVALID_PARAMETER;
}

uint32_t IMV_CameraInterface::GetProjectionType(uint32_t* projectionType, float* parameter) {
  if (projectionType == nullptr || parameter == nullptr) return IMV_ERR_INVALID_PARAMETER;
  *projectionType = IMV_PROJECTION_RECTILINEAR;
  *parameter = 0.0f;
  return IMV_OK;
}

uint32_t IMV_CameraInterface::SetFiltering(uint32_t filtering) {
  if (filtering != IMV_FILTER_NEAREST && filtering != IMV_FILTER_BILINEAR) return IMV_ERR_INVALID_PARAMETER;
  state_->Filtering = filtering;
  return IMV_OK;
}

uint32_t IMV_CameraInterface::CheckCameraType(const IMV_Buffer* buffer, uint32_t bits) {
  const uint32_t bytesPerPixel = lens_sdk::BytesPerPixel(bits);
  if (bytesPerPixel == 0) return IMV_ERR_INVALID_PARAMETER;
  if (buffer == nullptr || !ValidBuffer(*buffer, bytesPerPixel)) return IMV_ERR_INVALID_BUFFER;
  // Uses only the given buffer and bits, none of the interface's state.
  return LooksLikeFisheye(*buffer, bytesPerPixel) ? IMV_OK : IMV_ERR_NOT_FISHEYE;
}

uint32_t IMV_CameraInterface::Update() {
  State& s = *state_;
  // Nothing is built or drawn until the lens and both buffers are set.
  if (!s.Ready()) return IMV_ERR_NOT_READY;
  // Exceptions from building the map are turned into statuses so none leaves the method; drawing
  // starts only after the map is ready.
  try {
    s.Map.Prepare(s.Settings());
  } catch (const std::bad_alloc&) {
    return IMV_ERR_OUT_OF_MEMORY;
  } catch (...) {
    return IMV_ERR_INTERNAL;
  }
  // Pixels are read through the Data pointers in force now, so each call may draw new pictures
  // with the same map.
  RenderDewarp(s.Map.Samples(), s.Input, s.Output, s.BytesPerPixel(), s.Filtering == IMV_FILTER_BILINEAR);
  return IMV_OK;
}

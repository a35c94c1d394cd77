// The exported functions of libQRV32DewarpImmervision1.so: each forwards to the lens SDK's
// camera interface. Everything else in the library is hidden.
#pragma GCC visibility push(default)
#include "dewarp/qrv_dewarp.h"
#pragma GCC visibility pop

#include <new>

#include "outside/lens_sdk.h"

namespace {

// One call on the handle's interface: a null handle never reaches the SDK, and nothing the
// SDK throws leaves this library.
template <class Call>
uint32_t Forward(QRVDewarpHandle handle, Call&& call) noexcept {
  // Checked before the lambda runs, so no lambda below ever dereferences a null handle.
  if (handle == nullptr) return QRV_DEWARP_INVALID_HANDLE;
  try {
    // The lambda gets the object by reference, and its status converts to the uint32_t that every
    // forwarding export answers.
    return call(*handle);
  } catch (...) {
    // catch (...) also takes exceptions not derived from std::exception; letting any of them leave
    // this noexcept function would call std::terminate in the host process instead.
    return QRV_DEWARP_INTERNAL_ERROR;
  }
}

using Camera = IMV_CameraInterface;

}  // namespace

extern "C" {

// The nothrow form answers null when memory runs out, instead of throwing std::bad_alloc; the
// constructor itself can still throw, which is why the try is needed as well.
QRVDewarpHandle NewInterface(void) {
  try {
    return new (std::nothrow) IMV_CameraInterface();
  } catch (...) {
    return nullptr;  // the constructor failed; the memory is already given back
  }
}

// Deleting a null pointer is a no-op in C++, which is how a null handle is ignored here; otherwise
// the object's destructor runs before its memory is freed.
void DeleteInterface(QRVDewarpHandle handle) { delete handle; }

// A static query that needs no handle; any exception is answered with 0, the same as no lens
// descriptions.
int32_t GetLensDescriptionCount(void) {
  try {
    return IMV_CameraInterface::StaticGetLensDescriptionCount();
  } catch (...) {
    return 0;
  }
}

// The SDK's pointer is answered as it is; it is not copied and not owned by the caller of this
// export.
const SLensDescription* GetLensDescription(void) {
  try {
    return IMV_CameraInterface::StaticGetLensDescription();
  } catch (...) {
    return nullptr;
  }
}

// Not routed through Forward, because it answers a pointer rather than a status: a null handle
// gets a string literal, whose storage lasts for the whole program.
const char* GetErrorString(QRVDewarpHandle handle, int32_t status) {
  if (handle == nullptr) return "Invalid handle";
  try {
    // The SDK's text pointer is passed back unchanged.
    return handle->GetErrorString(status);
  } catch (...) {
    // A caller must therefore be ready for a null answer even when the handle is valid.
    return nullptr;
  }
}

// Each lambda captures the arguments by reference; that works because Forward calls it at once,
// before this function returns.
uint32_t SetVideoParams(QRVDewarpHandle handle, const IMV_Buffer* input, const IMV_Buffer* output, uint32_t bits,
                        uint32_t viewType, uint32_t cameraPosition) {
  return Forward(handle, [&](Camera& c) { return c.SetVideoParams(input, output, bits, viewType, cameraPosition); });
}

uint32_t SetInputVideoParams(QRVDewarpHandle handle, const IMV_Buffer* input) {
  return Forward(handle, [&](Camera& c) { return c.SetInputVideoParams(input); });
}

uint32_t SetOutputVideoParams(QRVDewarpHandle handle, const IMV_Buffer* output) {
  return Forward(handle, [&](Camera& c) { return c.SetOutputVideoParams(output); });
}

uint32_t SetLens(QRVDewarpHandle handle, const char* name) {
  return Forward(handle, [&](Camera& c) { return c.SetLens(name); });
}

uint32_t SetCameraPosition(QRVDewarpHandle handle, uint32_t cameraPosition) {
  return Forward(handle, [&](Camera& c) { return c.SetCameraPosition(cameraPosition); });
}

// The output pointer goes to the SDK unchanged; whatever is written through it is the SDK's doing,
// and this export neither checks it for null nor fills it.
uint32_t GetCameraPosition(QRVDewarpHandle handle, uint32_t* cameraPosition) {
  return Forward(handle, [&](Camera& c) { return c.GetCameraPosition(cameraPosition); });
}

uint32_t SetViewType(QRVDewarpHandle handle, uint32_t viewType) {
  return Forward(handle, [&](Camera& c) { return c.SetViewType(viewType); });
}

uint32_t GetViewType(QRVDewarpHandle handle, uint32_t* viewType) {
  return Forward(handle, [&](Camera& c) { return c.GetViewType(viewType); });
}

uint32_t SetProjectionType(QRVDewarpHandle handle, uint32_t projectionType, const float* parameter) {
  return Forward(handle, [&](Camera& c) { return c.SetProjectionType(projectionType, parameter); });
}

uint32_t GetProjectionType(QRVDewarpHandle handle, uint32_t* projectionType, float* parameter) {
  return Forward(handle, [&](Camera& c) { return c.GetProjectionType(projectionType, parameter); });
}

uint32_t SetFiltering(QRVDewarpHandle handle, uint32_t filtering) {
  return Forward(handle, [&](Camera& c) { return c.SetFiltering(filtering); });
}

uint32_t CheckCameraType(QRVDewarpHandle handle, const IMV_Buffer* buffer, uint32_t bits) {
  return Forward(handle, [&](Camera& c) { return c.CheckCameraType(buffer, bits); });
}

uint32_t Update(QRVDewarpHandle handle) {
  return Forward(handle, [&](Camera& c) { return c.Update(); });
}

uint32_t SetPosition(QRVDewarpHandle handle, float* pan, float* tilt, float* zoom, uint32_t view, uint32_t reserved) {
  return Forward(handle, [&](Camera& c) { return c.SetPosition(pan, tilt, zoom, view, reserved); });
}

uint32_t GetPosition(QRVDewarpHandle handle, float* pan, float* tilt, float* zoom, uint32_t view) {
  return Forward(handle, [&](Camera& c) { return c.GetPosition(pan, tilt, zoom, view); });
}

uint32_t SetZoomLimits(QRVDewarpHandle handle, float minZoom, float maxZoom) {
  return Forward(handle, [&](Camera& c) { return c.SetZoomLimits(minZoom, maxZoom); });
}

uint32_t GetZoomLimits(QRVDewarpHandle handle, float* minZoom, float* maxZoom) {
  return Forward(handle, [&](Camera& c) { return c.GetZoomLimits(minZoom, maxZoom); });
}

uint32_t GetPositionFrom3D(QRVDewarpHandle handle, float x, float y, float z, float* pan, float* tilt) {
  return Forward(handle, [&](Camera& c) { return c.GetPositionFrom3D(x, y, z, pan, tilt); });
}

uint32_t Get3DFromPosition(QRVDewarpHandle handle, float pan, float tilt, float* x, float* y, float* z) {
  return Forward(handle, [&](Camera& c) { return c.Get3DFromPosition(pan, tilt, x, y, z); });
}

uint32_t GetPositionFromInputVideoPoint(QRVDewarpHandle handle, int32_t x, int32_t y, float* pan, float* tilt) {
  return Forward(handle, [&](Camera& c) { return c.GetPositionFromInputVideoPoint(x, y, pan, tilt); });
}

uint32_t GetPositionFromOutputVideoPoint(QRVDewarpHandle handle, int32_t x, int32_t y, float* pan, float* tilt) {
  return Forward(handle, [&](Camera& c) { return c.GetPositionFromOutputVideoPoint(x, y, pan, tilt); });
}

// The _1 form has no width and height; C++ overload resolution picks the shorter
// GetPositionFromInputVideoPolygon from the argument count.
uint32_t GetPositionFromInputVideoPolygon_1(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                            const int32_t* ys, float* pan, float* tilt, float* zoom) {
  return Forward(handle, [&](Camera& c) { return c.GetPositionFromInputVideoPolygon(count, xs, ys, pan, tilt, zoom); });
}

// The _2 form adds width and height and so reaches the longer overload of the same method.
uint32_t GetPositionFromInputVideoPolygon_2(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                            const int32_t* ys, int32_t width, int32_t height, float* pan,
                                            float* tilt, float* zoom) {
  return Forward(handle, [&](Camera& c) {
    return c.GetPositionFromInputVideoPolygon(count, xs, ys, width, height, pan, tilt, zoom);
  });
}

uint32_t GetPositionFromOutputVideoPolygon_1(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                             const int32_t* ys, float* pan, float* tilt, float* zoom) {
  return Forward(handle,
                 [&](Camera& c) { return c.GetPositionFromOutputVideoPolygon(count, xs, ys, pan, tilt, zoom); });
}

// Output-video counterpart of _2, again chosen by the extra width and height arguments.
uint32_t GetPositionFromOutputVideoPolygon_2(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                             const int32_t* ys, int32_t width, int32_t height, float* pan,
                                             float* tilt, float* zoom) {
  return Forward(handle, [&](Camera& c) {
    return c.GetPositionFromOutputVideoPolygon(count, xs, ys, width, height, pan, tilt, zoom);
  });
}

uint32_t AddRectangleSurface(QRVDewarpHandle handle, const IMV_Buffer* buffer, int32_t* id) {
  return Forward(handle, [&](Camera& c) { return c.AddRectangleSurface(buffer, id); });
}

uint32_t RemoveRectangleSurface(QRVDewarpHandle handle, int32_t id) {
  return Forward(handle, [&](Camera& c) { return c.RemoveRectangleSurface(id); });
}

// C's bool and C++'s bool are passed straight through with no conversion here.
uint32_t ShowRectangleSurface(QRVDewarpHandle handle, int32_t id, bool show) {
  return Forward(handle, [&](Camera& c) { return c.ShowRectangleSurface(id, show); });
}

uint32_t SetRectangleSurfaceInputBuffer(QRVDewarpHandle handle, int32_t id, const IMV_Buffer* buffer) {
  return Forward(handle, [&](Camera& c) { return c.SetRectangleSurfaceInputBuffer(id, buffer); });
}

// Eight floats, read as four pairs, select the shorter SetRectangleSurfacePosition overload.
uint32_t SetRectangleSurfacePosition_1(QRVDewarpHandle handle, int32_t id, float a1, float b1, float a2, float b2,
                                       float a3, float b3, float a4, float b4) {
  return Forward(handle, [&](Camera& c) { return c.SetRectangleSurfacePosition(id, a1, b1, a2, b2, a3, b3, a4, b4); });
}

// Twelve floats, read as four triples, select the longer overload.
uint32_t SetRectangleSurfacePosition_2(QRVDewarpHandle handle, int32_t id, float x1, float y1, float z1, float x2,
                                       float y2, float z2, float x3, float y3, float z3, float x4, float y4, float z4) {
  return Forward(handle, [&](Camera& c) {
    return c.SetRectangleSurfacePosition(id, x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4);
  });
}

}  // extern "C"

/*
 * Implements the recording camera interface. Each SDK method turns its arguments into bit patterns
 * with Arg and hands them, with its own name, to Record. Record appends a Call to the single
 * process-wide Log, notes the object, and then either throws or returns the Log's Status. The
 * static lens queries record with a null object and answer LensCount and Lenses from the Log, and
 * GetErrorString answers Text. Construction and destruction count into Constructed and Destroyed.
 * Every interface shares the one Log, so tests call Reset before each case.
 */
#include "dewarp/tests/recording_camera_interface.h"

#include <bit>
#include <stdexcept>

namespace recording {

// Pointers are recorded by address, so a test compares the exact buffer the caller passed, never
// its contents.
uint64_t Arg(const void* p) { return reinterpret_cast<uintptr_t>(p); }
// bit_cast keeps the exact pattern, so 0.0f and -0.0f record differently and a NaN still compares
// equal to itself through Call's operator==; for example, 1.0f records as 0x3F800000.
uint64_t Arg(float f) { return std::bit_cast<uint32_t>(f); }
// Going through uint32_t zero-extends instead of sign-extending: -1 records as 0xFFFFFFFF, the
// same value Arg(uint32_t) gives for those bits.
uint64_t Arg(int32_t i) { return uint32_t(i); }
uint64_t Arg(uint32_t u) { return u; }
// An exact overload, so a bool argument never resolves to an integer one; it records 1 or 0.
uint64_t Arg(bool b) { return b ? 1 : 0; }

// A function-local static, built on first use, so an interface made during static initialization
// still finds it.
Log& TheLog() {
  static Log log;
  return log;
}

// Assigning a fresh Log clears the calls, LastObject, the counters, the throw switches and the
// canned answers in one step.
void Reset() { TheLog() = Log(); }

namespace {

// The call is logged before any throw, so a failing call still appears in Calls and LastObject.
uint32_t Record(const void* object, const char* method, std::vector<uint64_t> args) {
  Log& log = TheLog();
  log.Calls.push_back({method, std::move(args)});
  log.LastObject = object;
  // The exception leaves through the interface method into its caller, which lets a test see how
  // the code over the SDK handles a raising call.
  if (log.ThrowInCalls) throw std::runtime_error("recorded call fails");
  return log.Status;
}

}  // namespace

}  // namespace recording

using recording::Arg;
using recording::Record;

// State is empty; the constructor allocates one and the destructor frees it.
struct IMV_CameraInterface::State {};

// The throw comes before the allocation and before Constructed is counted, so a failed
// construction has nothing to free and adds to no counter.
IMV_CameraInterface::IMV_CameraInterface() : state_(nullptr) {
  if (recording::TheLog().ThrowInConstructor) throw std::runtime_error("constructor fails");
  state_ = new State;
  ++recording::TheLog().Constructed;
}

// Each destruction adds one to Destroyed; set beside Constructed, this shows whether every
// interface built was destroyed.
IMV_CameraInterface::~IMV_CameraInterface() {
  delete state_;
  ++recording::TheLog().Destroyed;
}

// A static method records a null object, so LastObject is null after it.
int32_t IMV_CameraInterface::StaticGetLensDescriptionCount() {
  Record(nullptr, "StaticGetLensDescriptionCount", {});
  return recording::TheLog().LensCount;
}

// The Log's pointer is returned as it stands; the array it points at belongs to the test and must
// outlive every caller's use.
const SLensDescription* IMV_CameraInterface::StaticGetLensDescription() {
  Record(nullptr, "StaticGetLensDescription", {});
  return recording::TheLog().Lenses;
}

// Record's Status is dropped here and Text answers instead, which is null unless the test set it;
// ThrowInCalls still makes this throw.
const char* IMV_CameraInterface::GetErrorString(int32_t status) {
  Record(this, "GetErrorString", {Arg(status)});
  return recording::TheLog().Text;
}

// This method and every status method below return Record's answer, the Log's Status, unless
// ThrowInCalls makes the call throw first.
uint32_t IMV_CameraInterface::SetVideoParams(const IMV_Buffer* input, const IMV_Buffer* output, uint32_t bits,
                                             uint32_t viewType, uint32_t cameraPosition) {
  return Record(this, "SetVideoParams", {Arg(input), Arg(output), Arg(bits), Arg(viewType), Arg(cameraPosition)});
}

uint32_t IMV_CameraInterface::SetInputVideoParams(const IMV_Buffer* input) {
  return Record(this, "SetInputVideoParams", {Arg(input)});
}

uint32_t IMV_CameraInterface::SetOutputVideoParams(const IMV_Buffer* output) {
  return Record(this, "SetOutputVideoParams", {Arg(output)});
}

// The name is recorded as a pointer, so tests match the address passed, not the text.
uint32_t IMV_CameraInterface::SetLens(const char* name) { return Record(this, "SetLens", {Arg(name)}); }

uint32_t IMV_CameraInterface::SetCameraPosition(uint32_t cameraPosition) {
  return Record(this, "SetCameraPosition", {Arg(cameraPosition)});
}

// The getters write nothing through their out-pointers, so the caller's variables keep whatever
// they held before the call.
uint32_t IMV_CameraInterface::GetCameraPosition(uint32_t* cameraPosition) {
  return Record(this, "GetCameraPosition", {Arg(cameraPosition)});
}

uint32_t IMV_CameraInterface::SetViewType(uint32_t viewType) { return Record(this, "SetViewType", {Arg(viewType)}); }

uint32_t IMV_CameraInterface::GetViewType(uint32_t* viewType) { return Record(this, "GetViewType", {Arg(viewType)}); }

uint32_t IMV_CameraInterface::SetProjectionType(uint32_t projectionType, const float* parameter) {
  return Record(this, "SetProjectionType", {Arg(projectionType), Arg(parameter)});
}

uint32_t IMV_CameraInterface::GetProjectionType(uint32_t* projectionType, float* parameter) {
  return Record(this, "GetProjectionType", {Arg(projectionType), Arg(parameter)});
}

uint32_t IMV_CameraInterface::SetFiltering(uint32_t filtering) { return Record(this, "SetFiltering", {Arg(filtering)}); }

uint32_t IMV_CameraInterface::CheckCameraType(const IMV_Buffer* buffer, uint32_t bits) {
  return Record(this, "CheckCameraType", {Arg(buffer), Arg(bits)});
}

uint32_t IMV_CameraInterface::Update() { return Record(this, "Update", {}); }

uint32_t IMV_CameraInterface::SetPosition(float* pan, float* tilt, float* zoom, uint32_t view, uint32_t reserved) {
  return Record(this, "SetPosition", {Arg(pan), Arg(tilt), Arg(zoom), Arg(view), Arg(reserved)});
}

uint32_t IMV_CameraInterface::GetPosition(float* pan, float* tilt, float* zoom, uint32_t view) {
  return Record(this, "GetPosition", {Arg(pan), Arg(tilt), Arg(zoom), Arg(view)});
}

uint32_t IMV_CameraInterface::SetZoomLimits(float minZoom, float maxZoom) {
  return Record(this, "SetZoomLimits", {Arg(minZoom), Arg(maxZoom)});
}

uint32_t IMV_CameraInterface::GetZoomLimits(float* minZoom, float* maxZoom) {
  return Record(this, "GetZoomLimits", {Arg(minZoom), Arg(maxZoom)});
}

uint32_t IMV_CameraInterface::GetPositionFrom3D(float x, float y, float z, float* pan, float* tilt) {
  return Record(this, "GetPositionFrom3D", {Arg(x), Arg(y), Arg(z), Arg(pan), Arg(tilt)});
}

uint32_t IMV_CameraInterface::Get3DFromPosition(float pan, float tilt, float* x, float* y, float* z) {
  return Record(this, "Get3DFromPosition", {Arg(pan), Arg(tilt), Arg(x), Arg(y), Arg(z)});
}

uint32_t IMV_CameraInterface::GetPositionFromInputVideoPoint(int32_t x, int32_t y, float* pan, float* tilt) {
  return Record(this, "GetPositionFromInputVideoPoint", {Arg(x), Arg(y), Arg(pan), Arg(tilt)});
}

uint32_t IMV_CameraInterface::GetPositionFromOutputVideoPoint(int32_t x, int32_t y, float* pan, float* tilt) {
  return Record(this, "GetPositionFromOutputVideoPoint", {Arg(x), Arg(y), Arg(pan), Arg(tilt)});
}

// Both overloads share one C++ name, so the log tells them apart with the export names' _1 and _2
// suffixes.
uint32_t IMV_CameraInterface::GetPositionFromInputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                               float* pan, float* tilt, float* zoom) {
  return Record(this, "GetPositionFromInputVideoPolygon_1", {Arg(count), Arg(xs), Arg(ys), Arg(pan), Arg(tilt), Arg(zoom)});
}

uint32_t IMV_CameraInterface::GetPositionFromInputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                               int32_t width, int32_t height, float* pan, float* tilt,
                                                               float* zoom) {
  return Record(this, "GetPositionFromInputVideoPolygon_2",
                {Arg(count), Arg(xs), Arg(ys), Arg(width), Arg(height), Arg(pan), Arg(tilt), Arg(zoom)});
}

uint32_t IMV_CameraInterface::GetPositionFromOutputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                                float* pan, float* tilt, float* zoom) {
  return Record(this, "GetPositionFromOutputVideoPolygon_1",
                {Arg(count), Arg(xs), Arg(ys), Arg(pan), Arg(tilt), Arg(zoom)});
}

uint32_t IMV_CameraInterface::GetPositionFromOutputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys,
                                                                int32_t width, int32_t height, float* pan,
                                                                float* tilt, float* zoom) {
  return Record(this, "GetPositionFromOutputVideoPolygon_2",
                {Arg(count), Arg(xs), Arg(ys), Arg(width), Arg(height), Arg(pan), Arg(tilt), Arg(zoom)});
}

uint32_t IMV_CameraInterface::AddRectangleSurface(const IMV_Buffer* buffer, int32_t* id) {
  return Record(this, "AddRectangleSurface", {Arg(buffer), Arg(id)});
}

uint32_t IMV_CameraInterface::RemoveRectangleSurface(int32_t id) { return Record(this, "RemoveRectangleSurface", {Arg(id)}); }

// show is recorded as 1 or 0.
uint32_t IMV_CameraInterface::ShowRectangleSurface(int32_t id, bool show) {
  return Record(this, "ShowRectangleSurface", {Arg(id), Arg(show)});
}

uint32_t IMV_CameraInterface::SetRectangleSurfaceInputBuffer(int32_t id, const IMV_Buffer* buffer) {
  return Record(this, "SetRectangleSurfaceInputBuffer", {Arg(id), Arg(buffer)});
}

// The eight-float form logs as _1; the twelve-float form below logs as _2.
uint32_t IMV_CameraInterface::SetRectangleSurfacePosition(int32_t id, float a1, float b1, float a2, float b2, float a3,
                                                         float b3, float a4, float b4) {
  return Record(this, "SetRectangleSurfacePosition_1",
                {Arg(id), Arg(a1), Arg(b1), Arg(a2), Arg(b2), Arg(a3), Arg(b3), Arg(a4), Arg(b4)});
}

uint32_t IMV_CameraInterface::SetRectangleSurfacePosition(int32_t id, float x1, float y1, float z1, float x2, float y2,
                                                         float z2, float x3, float y3, float z3, float x4, float y4,
                                                         float z4) {
  return Record(this, "SetRectangleSurfacePosition_2", {Arg(id), Arg(x1), Arg(y1), Arg(z1), Arg(x2), Arg(y2), Arg(z2), Arg(x3),
                                                  Arg(y3), Arg(z3), Arg(x4), Arg(y4), Arg(z4)});
}

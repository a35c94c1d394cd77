// libIMV1.so: our own lens SDK, the camera interface that the fisheye dewarp library
// offers as plain functions. It turns the picture of a fisheye lens into a PTZ view and
// maps points between the two. Unlike the plain-C libraries beside it, it exports one C++
// class, IMV_CameraInterface; everything else in the library is hidden.
//
// Buffers. An IMV_Buffer names a picture it does not own: row j (0 = top) starts at
// Data + j * Stride, so a bottom-up bitmap passes its last memory row and a negative
// stride. Pixels are 24-bit B, G, R or 32-bit B, G, R, A (the same for input and output).
// A buffer is valid when Data is not null, both sides are 1..16384, |Stride| is at least
// Width * bytes per pixel and the whole picture lies inside the address space; input and
// output must not share a byte. The interface keeps copies of the descriptors, never the
// pixels: a caller may hand a new Data pointer for every picture.
//
// Geometry. World x points east, y north, z up; a position (pan p, tilt t, in degrees)
// looks along dir(p, t) = (cos t sin p, cos t cos p, sin t). The camera's axes (image
// right, image down, optical axis) are, per camera position: ceiling (x, -y, -z), ground
// (x, y, z), wall (x, -z, y). The lens's image circle is centred in the input picture,
// radius R half the smaller side; pixel (i, j) has its centre at (i + 1/2, j + 1/2). A
// direction at angle theta from the optical axis and azimuth phi = atan2(down, right)
// lies at centre + r (cos phi, sin phi), with r = R theta / thetaMax (equidistant lens)
// or R sin(theta / 2) / sin(thetaMax / 2) (equisolid lens); thetaMax is half the lens's
// field of view. Directions beyond thetaMax are outside the circle.
//
// The PTZ view (the only view type) of W x H pixels: zoom is its horizontal field in
// degrees, f = (W / 2) / tan(zoom / 2), and output pixel (i, j) looks along
// (i + 1/2 - W/2) right + (j + 1/2 - H/2) down + f forward, where forward = dir(pan,
// tilt), right = (cos pan, -sin pan, 0) and down = forward x right. Output pixels that
// look beyond the lens's field are black (every byte 0).
//
// A method answers IMV_ERR_INVALID_PARAMETER when a pointer it writes through is null,
// except where null is said to keep or skip a value.
//
// An interface is used by one thread at a time; interfaces share nothing, so different
// ones may work in parallel. Update renders on the caller's thread. No method throws; the
// constructor throws std::bad_alloc when memory runs out.
#pragma once

#include <cstdint>

#define IMV_API __attribute__((visibility("default")))

// Statuses of every method that answers one.
enum : uint32_t {
  IMV_OK = 0,
  IMV_ERR_INVALID_HANDLE = 1,
  IMV_ERR_INVALID_PARAMETER = 2,
  IMV_ERR_NOT_READY = 3,  // no lens, or no input or output buffer yet
  IMV_ERR_INVALID_BUFFER = 4,
  IMV_ERR_UNKNOWN_LENS = 5,
  IMV_ERR_OUTSIDE_PICTURE = 6,  // a point outside its picture or outside the lens's field
  IMV_ERR_NOT_FISHEYE = 7,
  IMV_ERR_OUT_OF_MEMORY = 8,
  IMV_ERR_INTERNAL = 9,
};

enum : uint32_t { IMV_VIEW_PTZ = 1 };
enum : uint32_t { IMV_CAMERA_CEILING = 1, IMV_CAMERA_GROUND = 2, IMV_CAMERA_WALL = 3 };
enum : uint32_t { IMV_PROJECTION_RECTILINEAR = 1 };
enum : uint32_t { IMV_FILTER_NEAREST = 0, IMV_FILTER_BILINEAR = 1 };
enum : uint32_t { IMV_LENS_EQUIDISTANT = 1, IMV_LENS_EQUISOLID = 2 };

#define IMV_MAX_SIDE 16384
#define IMV_MAX_POLYGON_POINTS 4096

struct IMV_Buffer {
  uint8_t* Data;  // the top row
  uint32_t Width;
  uint32_t Height;
  int32_t Stride;  // bytes from one row to the next, negative for a bottom-up bitmap
};

struct SLensDescription {
  char Name[32];      // zero-terminated: "EQD180", "EQS180", "EQD200"
  float FieldOfView;  // degrees
  uint32_t Model;     // IMV_LENS_EQUIDISTANT or IMV_LENS_EQUISOLID
};

class IMV_API IMV_CameraInterface {
public:
  // Starts with no lens and no buffers; 24 bits, PTZ view, ceiling camera, bilinear
  // filtering, zoom limits 10..120 and the view along the optical axis at zoom 90.
  IMV_CameraInterface();
  ~IMV_CameraInterface();
  IMV_CameraInterface(const IMV_CameraInterface&) = delete;
  IMV_CameraInterface& operator=(const IMV_CameraInterface&) = delete;

  // The lenses this SDK knows, a read-only array that lives as long as the library.
  static int32_t StaticGetLensDescriptionCount();
  static const SLensDescription* StaticGetLensDescription();

  // A fixed English text for a status; "Unknown status" for any other number.
  const char* GetErrorString(int32_t status);

  // Set-up. Each setter changes nothing when it fails. bits is 24 or 32 for both buffers.
  // A change of camera position aims the view along the new optical axis (pan 0, tilt -90
  // for the ceiling, 90 for the ground, 0 for the wall), keeping the zoom.
  uint32_t SetVideoParams(const IMV_Buffer* input, const IMV_Buffer* output, uint32_t bits, uint32_t viewType,
                          uint32_t cameraPosition);
  uint32_t SetInputVideoParams(const IMV_Buffer* input);
  uint32_t SetOutputVideoParams(const IMV_Buffer* output);
  uint32_t SetLens(const char* name);  // one of the descriptions' names, exactly
  uint32_t SetCameraPosition(uint32_t cameraPosition);
  uint32_t GetCameraPosition(uint32_t* cameraPosition);
  uint32_t SetViewType(uint32_t viewType);
  uint32_t GetViewType(uint32_t* viewType);
  // Rectilinear only; its parameter is ignored and reads back as 0.
  uint32_t SetProjectionType(uint32_t projectionType, const float* parameter);
  uint32_t GetProjectionType(uint32_t* projectionType, float* parameter);
  uint32_t SetFiltering(uint32_t filtering);
  // IMV_OK when the picture looks like a fisheye picture: its four corners dark (mean of
  // B, G, R at most 16 over a square of a sixteenth of the smaller side) and its centre
  // brighter than each; else IMV_ERR_NOT_FISHEYE. Needs no other set-up.
  uint32_t CheckCameraType(const IMV_Buffer* buffer, uint32_t bits);
  // Renders the output picture from the input picture. The sampling map is kept and
  // rebuilt only when a setting that shapes it changes (not for new Data pointers).
  uint32_t Update();

  // Navigation. view is 0 (the only view) and reserved 0. A null pointer keeps that value;
  // pan wraps to (-180, 180], tilt is clamped to [-90, 90] and zoom to the zoom limits,
  // and the values in force are written back through the pointers given.
  uint32_t SetPosition(float* pan, float* tilt, float* zoom, uint32_t view, uint32_t reserved);
  uint32_t GetPosition(float* pan, float* tilt, float* zoom, uint32_t view);  // null pointers are skipped
  // 1 <= min <= max <= 170; the zoom in force is clamped into the new limits.
  uint32_t SetZoomLimits(float minZoom, float maxZoom);
  uint32_t GetZoomLimits(float* minZoom, float* maxZoom);
  uint32_t GetPositionFrom3D(float x, float y, float z, float* pan, float* tilt);
  uint32_t Get3DFromPosition(float pan, float tilt, float* x, float* y, float* z);

  // Mapping (needs the lens and both buffers). A point form answers the position of a
  // pixel's centre. A polygon form answers the position that looks along the normalised
  // mean of its points' directions, with zoom twice the largest angle from there to a
  // point, clamped to the limits; the second form first scales the points from a picture
  // of width x height to the buffer's size. 1..4096 points, each on the picture it is given
  // in and within the lens's field (else IMV_ERR_OUTSIDE_PICTURE); directions that cancel
  // out have no mean (IMV_ERR_INVALID_PARAMETER).
  uint32_t GetPositionFromInputVideoPoint(int32_t x, int32_t y, float* pan, float* tilt);
  uint32_t GetPositionFromOutputVideoPoint(int32_t x, int32_t y, float* pan, float* tilt);
  uint32_t GetPositionFromInputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys, float* pan,
                                            float* tilt, float* zoom);
  uint32_t GetPositionFromInputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys, int32_t width,
                                            int32_t height, float* pan, float* tilt, float* zoom);
  uint32_t GetPositionFromOutputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys, float* pan,
                                             float* tilt, float* zoom);
  uint32_t GetPositionFromOutputVideoPolygon(int32_t count, const int32_t* xs, const int32_t* ys, int32_t width,
                                             int32_t height, float* pan, float* tilt, float* zoom);

  // Rectangle surfaces: pictures to be placed in the view. They are kept and checked but
  // not drawn. Ids count from 1. The first position form gives the four corners as
  // (pan, tilt) pairs, the second as (x, y, z) directions.
  uint32_t AddRectangleSurface(const IMV_Buffer* buffer, int32_t* id);
  uint32_t RemoveRectangleSurface(int32_t id);
  uint32_t ShowRectangleSurface(int32_t id, bool show);
  uint32_t SetRectangleSurfaceInputBuffer(int32_t id, const IMV_Buffer* buffer);
  uint32_t SetRectangleSurfacePosition(int32_t id, float pan1, float tilt1, float pan2, float tilt2, float pan3,
                                       float tilt3, float pan4, float tilt4);
  uint32_t SetRectangleSurfacePosition(int32_t id, float x1, float y1, float z1, float x2, float y2, float z2,
                                       float x3, float y3, float z3, float x4, float y4, float z4);

private:
  struct State;
  State* state_;
};

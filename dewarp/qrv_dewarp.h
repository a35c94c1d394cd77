/* The C interface of libQRV32DewarpImmervision1.so: the lens SDK's camera interface
 * (libIMV1.so, outside/lens_sdk.h) as 36 plain functions, for programs that bind
 * functions by name. Shared by the library and its tests.
 *
 * A handle is one IMV_CameraInterface, made by NewInterface and freed by DeleteInterface.
 * Every other function but the two lens-description queries forwards its arguments
 * unchanged to the method of the same name (_1 and _2 name the shorter and the longer
 * overload) and answers the method's result unchanged; statuses, buffers and lens
 * descriptions are the SDK's. Beyond that:
 *   - a null handle is answered with QRV_DEWARP_INVALID_HANDLE (GetErrorString: the text
 *     "Invalid handle"), never passed on;
 *   - nothing thrown inside the SDK crosses this interface: a status function answers
 *     QRV_DEWARP_INTERNAL_ERROR, a pointer function null, GetLensDescriptionCount 0.
 * The library keeps no state of its own; a handle is used by one thread at a time.
 *
 * Integers are 32-bit; Booleans are C's bool. */
#ifndef OSTRAVIX_QRV_DEWARP_H
#define OSTRAVIX_QRV_DEWARP_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
class IMV_CameraInterface;
struct IMV_Buffer;
struct SLensDescription;
extern "C" {
#else
typedef struct IMV_CameraInterface IMV_CameraInterface;
typedef struct IMV_Buffer IMV_Buffer;
typedef struct SLensDescription SLensDescription;
#endif

#define QRV_DEWARP_LIBRARY "libQRV32DewarpImmervision1.so"
#define QRV_DEWARP_INVALID_HANDLE 1u
#define QRV_DEWARP_INTERNAL_ERROR 9u

typedef IMV_CameraInterface* QRVDewarpHandle;

/* Lifecycle and the lens descriptions (no handle needed). */
QRVDewarpHandle NewInterface(void); /* null when out of memory or when the SDK fails */
void DeleteInterface(QRVDewarpHandle handle); /* null is ignored */
int32_t GetLensDescriptionCount(void);
const SLensDescription* GetLensDescription(void);

/* Text. */
const char* GetErrorString(QRVDewarpHandle handle, int32_t status);

/* Set-up. */
uint32_t SetVideoParams(QRVDewarpHandle handle, const IMV_Buffer* input, const IMV_Buffer* output, uint32_t bits,
                        uint32_t viewType, uint32_t cameraPosition);
uint32_t SetInputVideoParams(QRVDewarpHandle handle, const IMV_Buffer* input);
uint32_t SetOutputVideoParams(QRVDewarpHandle handle, const IMV_Buffer* output);
uint32_t SetLens(QRVDewarpHandle handle, const char* name);
uint32_t SetCameraPosition(QRVDewarpHandle handle, uint32_t cameraPosition);
uint32_t GetCameraPosition(QRVDewarpHandle handle, uint32_t* cameraPosition);
uint32_t SetViewType(QRVDewarpHandle handle, uint32_t viewType);
uint32_t GetViewType(QRVDewarpHandle handle, uint32_t* viewType);
uint32_t SetProjectionType(QRVDewarpHandle handle, uint32_t projectionType, const float* parameter);
uint32_t GetProjectionType(QRVDewarpHandle handle, uint32_t* projectionType, float* parameter);
uint32_t SetFiltering(QRVDewarpHandle handle, uint32_t filtering);
uint32_t CheckCameraType(QRVDewarpHandle handle, const IMV_Buffer* buffer, uint32_t bits);
uint32_t Update(QRVDewarpHandle handle);

/* Navigation. */
uint32_t SetPosition(QRVDewarpHandle handle, float* pan, float* tilt, float* zoom, uint32_t view, uint32_t reserved);
uint32_t GetPosition(QRVDewarpHandle handle, float* pan, float* tilt, float* zoom, uint32_t view);
uint32_t SetZoomLimits(QRVDewarpHandle handle, float minZoom, float maxZoom);
uint32_t GetZoomLimits(QRVDewarpHandle handle, float* minZoom, float* maxZoom);
uint32_t GetPositionFrom3D(QRVDewarpHandle handle, float x, float y, float z, float* pan, float* tilt);
uint32_t Get3DFromPosition(QRVDewarpHandle handle, float pan, float tilt, float* x, float* y, float* z);

/* Mapping. */
uint32_t GetPositionFromInputVideoPoint(QRVDewarpHandle handle, int32_t x, int32_t y, float* pan, float* tilt);
uint32_t GetPositionFromOutputVideoPoint(QRVDewarpHandle handle, int32_t x, int32_t y, float* pan, float* tilt);
uint32_t GetPositionFromInputVideoPolygon_1(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                            const int32_t* ys, float* pan, float* tilt, float* zoom);
uint32_t GetPositionFromInputVideoPolygon_2(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                            const int32_t* ys, int32_t width, int32_t height, float* pan,
                                            float* tilt, float* zoom);
uint32_t GetPositionFromOutputVideoPolygon_1(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                             const int32_t* ys, float* pan, float* tilt, float* zoom);
uint32_t GetPositionFromOutputVideoPolygon_2(QRVDewarpHandle handle, int32_t count, const int32_t* xs,
                                             const int32_t* ys, int32_t width, int32_t height, float* pan,
                                             float* tilt, float* zoom);

/* Surfaces. */
uint32_t AddRectangleSurface(QRVDewarpHandle handle, const IMV_Buffer* buffer, int32_t* id);
uint32_t RemoveRectangleSurface(QRVDewarpHandle handle, int32_t id);
uint32_t ShowRectangleSurface(QRVDewarpHandle handle, int32_t id, bool show);
uint32_t SetRectangleSurfaceInputBuffer(QRVDewarpHandle handle, int32_t id, const IMV_Buffer* buffer);
uint32_t SetRectangleSurfacePosition_1(QRVDewarpHandle handle, int32_t id, float a1, float b1, float a2, float b2,
                                       float a3, float b3, float a4, float b4);
uint32_t SetRectangleSurfacePosition_2(QRVDewarpHandle handle, int32_t id, float x1, float y1, float z1, float x2,
                                       float y2, float z2, float x3, float y3, float z3, float x4, float y4, float z4);

#ifdef __cplusplus
}
#endif

#endif

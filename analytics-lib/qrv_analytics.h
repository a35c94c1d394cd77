/* The C interface of libQRVAnalytics.so, shared with the engine that loads it.
 *
 * One instance per video stream: QRVAnalyticsCreate, then the activations and
 * configurations, then one QRVAnalyticInputImage per picture. Pictures are 24-bit BGR,
 * rows padded to 4 bytes, used in the row order the caller passes; the engine passes
 * bottom-up pictures, so every coordinate in zone records and callbacks counts rows from
 * the bottom of the picture (a box's Top >= its Bottom). Callbacks run on the caller's
 * thread inside QRVAnalyticInputImage. An instance is used by one thread at a time;
 * instances share nothing. Every export but QRVAnalyticsCreate ignores a null handle.
 *
 * Handles, user values and point arrays are pointer-sized; integers are 32-bit. */
#ifndef OSTRAVIX_QRV_ANALYTICS_H
#define OSTRAVIX_QRV_ANALYTICS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_ANALYTICS_API __attribute__((visibility("default")))

/* QRVAnalyticInputImage results. */
enum {
  QRV_ANALYTICS_NO_PICTURE = 0, /* null handle or null picture: nothing done */
  QRV_ANALYTICS_PROCESSED = 1,
  QRV_ANALYTICS_NOT_READY = 4 /* background still learning, not configured, or wrong size */
};

typedef struct QRVAnalyticsInstance* QRVAnalyticsHandle;

typedef struct TQRVPoint {
  int32_t X;
  int32_t Y;
} TQRVPoint;

typedef struct TQRVRect {
  int32_t Left;
  int32_t Top;
  int32_t Right;
  int32_t Bottom;
} TQRVRect;

/* A blob's size limits; all zero selects the library's defaults. */
typedef struct TQRVAnalyticsSizeObjects {
  TQRVRect Max;
  TQRVRect Min;
} TQRVAnalyticsSizeObjects;

/* One abandoned-object zone (56 bytes). Its polygon is filled with every coordinate first
 * clamped to -2^27..2^27 (the platform regions' range), so a zone with a point beyond it
 * is tested as the polygon through the clamped point. */
typedef struct TQRVAnalyticsAbandonedObjectsZonePoints {
  int32_t ZoneID;    /* echoed in the callback */
  int32_t AlarmTime; /* milliseconds an object must stay */
  uint8_t Intersect; /* non-zero: a blob box overlapping the zone counts, not only its corner */
  uint8_t Padding[3];
  TQRVAnalyticsSizeObjects ObjectSize;
  int32_t PointsCount;
  const TQRVPoint* Points;
} TQRVAnalyticsAbandonedObjectsZonePoints;

/* One removed-object zone (24 bytes). */
typedef struct TQRVAnalyticsRemovedObjectsZonePoints {
  int32_t ZoneID;
  int32_t AlarmTime; /* kept with the zone; the detector does not use it */
  int32_t PointsCount;
  const TQRVPoint* Points;
} TQRVAnalyticsRemovedObjectsZonePoints;

typedef struct TQRVAnalyticsObjectsInformation {
  TQRVRect ObjectPosition;
} TQRVAnalyticsObjectsInformation;

/* Boxes: Left and Right are columns, Top the upper edge's row, Bottom the lower edge's row. */
typedef void (*TQRVAnalyticsAbandonedObjectCallback)(void* user, int32_t left, int32_t top, int32_t right,
                                                     int32_t bottom, int32_t zoneId);
typedef void (*TQRVAnalyticsRemovedObjectCallback)(void* user, int32_t left, int32_t top, int32_t right,
                                                   int32_t bottom, int32_t zoneId);
typedef void (*TQRVAnalyticsFaceCallback)(void* user, int32_t left, int32_t top, int32_t right, int32_t bottom);
typedef void (*TQRVAnalyticsCameraTamperingCallback)(void* user);
/* Part of the interface; this library never calls it. */
typedef void (*TQRVAnalyticsObjectsCallback)(void* user, const TQRVAnalyticsObjectsInformation* objects,
                                             int32_t count);

QRV_ANALYTICS_API QRVAnalyticsHandle QRVAnalyticsCreate(void* user);
QRV_ANALYTICS_API void QRVAnalyticsDestroy(QRVAnalyticsHandle h);
QRV_ANALYTICS_API int32_t QRVAnalyticInputImage(QRVAnalyticsHandle h, const void* bits, int32_t height,
                                                int32_t width);

QRV_ANALYTICS_API void ActivateObjectCount(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void DeactivateObjectCount(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void ActivateMissingObjects(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void DeactivateMissingObjects(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void ActivateForeignObjects(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void DeactivateForeignObjects(QRVAnalyticsHandle h);
QRV_ANALYTICS_API bool ActivateCameraTampering(QRVAnalyticsHandle h, TQRVAnalyticsCameraTamperingCallback callback);
QRV_ANALYTICS_API void DeactivateCameraTampering(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void ActivateFlowControl(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void DeactivateFlowControl(QRVAnalyticsHandle h);
QRV_ANALYTICS_API bool ActivateLoitering(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void DeactivateLoitering(QRVAnalyticsHandle h);
/* cascadePath: a zero-terminated file path of an OpenCV cascade, kept and read at the
   first face run (inside QRVAnalyticInputImage), not during this call. */
QRV_ANALYTICS_API void ActivateFaceDetect(QRVAnalyticsHandle h, TQRVAnalyticsFaceCallback callback,
                                          const char* cascadePath);
QRV_ANALYTICS_API void DeactivateFaceDetect(QRVAnalyticsHandle h);
QRV_ANALYTICS_API void SetDetectionType(QRVAnalyticsHandle h, int32_t detectionType);
QRV_ANALYTICS_API void SetIluminationType(QRVAnalyticsHandle h, int32_t illuminationType);
QRV_ANALYTICS_API void SetObjectCountConfiguration(QRVAnalyticsHandle h, const TQRVPoint* points, int32_t count,
                                                   const TQRVRect* first, const TQRVRect* second,
                                                   TQRVAnalyticsObjectsCallback callback);
QRV_ANALYTICS_API void SetForeignObjectsConfiguration(QRVAnalyticsHandle h,
                                                      const TQRVAnalyticsAbandonedObjectsZonePoints* zones,
                                                      int32_t count, TQRVAnalyticsAbandonedObjectCallback callback);
QRV_ANALYTICS_API void SetMissingObjectsConfiguration(QRVAnalyticsHandle h,
                                                      const TQRVAnalyticsRemovedObjectsZonePoints* zones,
                                                      int32_t count, TQRVAnalyticsRemovedObjectCallback callback);
QRV_ANALYTICS_API void SetFlowControlConfiguration(QRVAnalyticsHandle h, const void* zones, int32_t count,
                                                   TQRVAnalyticsObjectsCallback callback);
QRV_ANALYTICS_API void SetLoiteringConfiguration(QRVAnalyticsHandle h, const void* zones, int32_t count,
                                                 TQRVAnalyticsObjectsCallback callback);
QRV_ANALYTICS_API void SetSegmentationConfiguration(QRVAnalyticsHandle h, TQRVAnalyticsObjectsCallback callback,
                                                    int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif /* OSTRAVIX_QRV_ANALYTICS_H */

// The fisheye dewarp libraries, bound at start-up and not called by this server. The
// ACTi, Dynacolor and GrandEye libraries stay loaded only with every entry point; the
// others keep whatever entry points they export. None is version-gated. The ACTi,
// GrandEye and Immervision libraries load with floating-point exceptions masked.
#pragma once

#include "video/libraries/library_binding.h"

namespace ostravix {

// Eight entries, all typed TOutsideProc like every dewarp entry here. kDewarpACTiSpec accepts the
// library only when AllEntriesBound holds for this list, so all eight must be bound for it to be
// kept.
#define QRV_DEWARP_ACTI_ENTRIES(X) \
  X(TOutsideProc, FishEye_OpenInterface)  \
  X(TOutsideProc, FishEye_Initial)        \
  X(TOutsideProc, FishEye_Transform)      \
  X(TOutsideProc, FishEye_Release)        \
  X(TOutsideProc, FishEye_GetCoordinate)  \
  X(TOutsideProc, FishEye_GetCircle)      \
  X(TOutsideProc, FishEye_UserSetCircle)  \
  X(TOutsideProc, FishEye_CloseInterface)

// The two Axis libraries share their first names.
#define QRV_DEWARP_AXIS_ENTRIES(X)     \
  X(TOutsideProc, CreateInstance)      \
  X(TOutsideProc, ReleaseInstance)     \
  X(TOutsideProc, SetAbsolutePosition) \
  X(TOutsideProc, SetRelativePosition) \
  X(TOutsideProc, GetPTZPosition)      \
  X(TOutsideProc, Dewarp)

// Nine entries: the six shared names, then SetLensProfile and the tilt-orientation pair.
// kDewarpAxis1Spec sets no Accept test, so a file lacking some of them is still kept.
#define QRV_DEWARP_AXIS1_ENTRIES(X)   \
  QRV_DEWARP_AXIS_ENTRIES(X)          \
  X(TOutsideProc, SetLensProfile)     \
  X(TOutsideProc, SetTiltOrientation) \
  X(TOutsideProc, GetTiltOrientation)

// Twelve entries: the six shared names, the same tilt-orientation pair as the Axis1 list but no
// SetLensProfile, then view type, capability check and output-buffer adjustment. kDewarpAxis2Spec
// also sets no Accept test.
#define QRV_DEWARP_AXIS2_ENTRIES(X)        \
  QRV_DEWARP_AXIS_ENTRIES(X)               \
  X(TOutsideProc, SetTiltOrientation)      \
  X(TOutsideProc, GetTiltOrientation)      \
  X(TOutsideProc, SetViewType)             \
  X(TOutsideProc, GetViewType)             \
  X(TOutsideProc, CheckDewarpCapabilities) \
  X(TOutsideProc, AdjustOutputBuffer)

// Eleven entries, all required by kDewarpDynacolorSpec. Dewarp also appears in the Axis and Optera
// lists, but the names do not clash because each list expands inside its own struct.
#define QRV_DEWARP_DYNACOLOR_ENTRIES(X) \
  X(TOutsideProc, NewObj)                 \
  X(TOutsideProc, Free)                   \
  X(TOutsideProc, SetParameters)          \
  X(TOutsideProc, Dewarp)                 \
  X(TOutsideProc, GetPTFromOutImg)        \
  X(TOutsideProc, GetPTValue)             \
  X(TOutsideProc, F360Standard)           \
  X(TOutsideProc, F360StandardGetOutImgW) \
  X(TOutsideProc, F360StandardGetOutImgH) \
  X(TOutsideProc, FWall180Panorama)       \
  X(TOutsideProc, FWallDewarp)

// Forty-four entries: twenty-two with the API prefix followed by twenty-two with the View prefix.
// kDewarpGrandEyeSpec requires every one to be bound, so a single absent export among the
// forty-four keeps the whole library out.
#define QRV_DEWARP_GRANDEYE_ENTRIES(X) \
  X(TOutsideProc, APICreate)                    \
  X(TOutsideProc, APIFree)                      \
  X(TOutsideProc, APIReturnBuffer)              \
  X(TOutsideProc, APIReturnBufferV)             \
  X(TOutsideProc, APIReturnBufferA)             \
  X(TOutsideProc, APIGetBuffer)                 \
  X(TOutsideProc, APIGetBufferV)                \
  X(TOutsideProc, APISetPlaySpeed)              \
  X(TOutsideProc, APIAddView)                   \
  X(TOutsideProc, APIRemoveView)                \
  X(TOutsideProc, APISetSaturation)             \
  X(TOutsideProc, APISetQuality)                \
  X(TOutsideProc, APIEnableLargeTextureSupport) \
  X(TOutsideProc, APIGetCurrentTimestamp)       \
  X(TOutsideProc, APIGetCurrentTimestampV)      \
  X(TOutsideProc, APISetWallAngle)              \
  X(TOutsideProc, APIGetWallAngle)              \
  X(TOutsideProc, APIReturnBufferRGB)           \
  X(TOutsideProc, APIReturnBufferJPEG)          \
  X(TOutsideProc, APISetPixelInterpolation)     \
  X(TOutsideProc, APISetAutoSaturation)         \
  X(TOutsideProc, APISetAutoContrast)           \
  X(TOutsideProc, ViewCreate)                   \
  X(TOutsideProc, ViewFree)                     \
  X(TOutsideProc, ViewAttach)                   \
  X(TOutsideProc, ViewDetach)                   \
  X(TOutsideProc, ViewMouseMoved)               \
  X(TOutsideProc, ViewLMBChanged)               \
  X(TOutsideProc, ViewRMBChanged)               \
  X(TOutsideProc, ViewMouseFocusChanged)        \
  X(TOutsideProc, ViewMouseWheelScroll)         \
  X(TOutsideProc, ViewAnaloguePTZ)              \
  X(TOutsideProc, ViewRelativePTZ)              \
  X(TOutsideProc, ViewAbsolutePTZ)              \
  X(TOutsideProc, ViewSetManualColourBalance)   \
  X(TOutsideProc, ViewUseAutoWB)                \
  X(TOutsideProc, ViewSetBrightness)            \
  X(TOutsideProc, ViewSetViewType)              \
  X(TOutsideProc, ViewGetViewType)              \
  X(TOutsideProc, ViewRenderFrame)              \
  X(TOutsideProc, ViewRenderFrameGIV)           \
  X(TOutsideProc, ViewCheckOpenGLVersion)       \
  X(TOutsideProc, ViewPaint)                    \
  X(TOutsideProc, ViewGetPTZ)

// Seventeen entries. kDewarpImmervisionSpec masks floating-point exceptions while loading but sets
// no Accept test, so any subset of these is kept. GetPositionFromOutputVideoPolygon_1 is used with
// its suffix as written.
#define QRV_DEWARP_IMMERVISION_ENTRIES(X) \
  X(TOutsideProc, NewInterface)                        \
  X(TOutsideProc, DeleteInterface)                     \
  X(TOutsideProc, SetVideoParams)                      \
  X(TOutsideProc, SetViewType)                         \
  X(TOutsideProc, SetPosition)                         \
  X(TOutsideProc, SetCameraPosition)                   \
  X(TOutsideProc, SetZoomLimits)                       \
  X(TOutsideProc, Update)                              \
  X(TOutsideProc, GetPosition)                         \
  X(TOutsideProc, SetLens)                             \
  X(TOutsideProc, GetLensDescriptionCount)             \
  X(TOutsideProc, GetLensDescription)                  \
  X(TOutsideProc, GetErrorString)                      \
  X(TOutsideProc, SetFiltering)                        \
  X(TOutsideProc, SetProjectionType)                   \
  X(TOutsideProc, GetPositionFromOutputVideoPoint)     \
  X(TOutsideProc, GetPositionFromOutputVideoPolygon_1)

// Eight entries. CreateInstance, ReleaseInstance, GetPTZPosition and Dewarp repeat names of
// QRV_DEWARP_AXIS_ENTRIES, but this list is written out on its own rather than built on that one.
// SetPTZValues, SetDewarpConfig and SetOptimizedMode appear in no other list.
#define QRV_DEWARP_OPTERA_ENTRIES(X) \
  X(TOutsideProc, CreateInstance)   \
  X(TOutsideProc, ReleaseInstance)  \
  X(TOutsideProc, GetPTZPosition)   \
  X(TOutsideProc, SetPTZValues)     \
  X(TOutsideProc, SetDewarpConfig)  \
  X(TOutsideProc, SetOptimizedMode) \
  X(TOutsideProc, SetViewType)      \
  X(TOutsideProc, Dewarp)

// Twelve entries. APICreate and APIFree repeat the GrandEye list's names, and Update and
// SetCameraPosition repeat the Immervision list's. GetPtzPosition differs in case from the
// GetPTZPosition of the Axis and Optera lists, so the two are different names.
#define QRV_DEWARP_SAMSUNG_ENTRIES(X) \
  X(TOutsideProc, APICreate)         \
  X(TOutsideProc, APIFree)           \
  X(TOutsideProc, SetCameraPosition) \
  X(TOutsideProc, SetViewType)       \
  X(TOutsideProc, SetPtzPosition)    \
  X(TOutsideProc, GetPtzPosition)    \
  X(TOutsideProc, SetInputParams)    \
  X(TOutsideProc, SetOutputParams)   \
  X(TOutsideProc, Update)            \
  X(TOutsideProc, SetViewQuality)    \
  X(TOutsideProc, Initialize)        \
  X(TOutsideProc, Release)

// Seven entries with the Fisheye_ prefix, which differs in case from the FishEye_ prefix of
// QRV_DEWARP_ACTI_ENTRIES, so Fisheye_Initial and FishEye_Initial are different names.
#define QRV_DEWARP_VIVOTEK_ENTRIES(X) \
  X(TOutsideProc, Fisheye_Initial)        \
  X(TOutsideProc, Fisheye_Release)        \
  X(TOutsideProc, Fisheye_OneFrame)       \
  X(TOutsideProc, Fisheye_SetOption)      \
  X(TOutsideProc, Fisheye_SetPanTiltZoom) \
  X(TOutsideProc, Fisheye_GetPanTiltZoom) \
  X(TOutsideProc, Fisheye_SetFilterType)

// Each entries struct expands one list through QRV_ENTRY_LIST. It is the template argument of its
// spec and its binding type, and for three specs also of AllEntriesBound.
struct TDewarpACTiEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_ACTI_ENTRIES)
};
// Expands QRV_DEWARP_AXIS1_ENTRIES, which already carries the shared Axis names, so all nine
// entries come from this one list.
struct TDewarpAxis1Entries {
  QRV_ENTRY_LIST(QRV_DEWARP_AXIS1_ENTRIES)
};
struct TDewarpAxis2Entries {
  QRV_ENTRY_LIST(QRV_DEWARP_AXIS2_ENTRIES)
};
struct TDewarpDynacolorEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_DYNACOLOR_ENTRIES)
};
// The largest entries struct here, over the forty-four GrandEye entries.
struct TDewarpGrandEyeEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_GRANDEYE_ENTRIES)
};
// Built from the seventeen Immervision entries.
struct TDewarpImmervisionEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_IMMERVISION_ENTRIES)
};
struct TDewarpOpteraEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_OPTERA_ENTRIES)
};
struct TDewarpSamsungEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_SAMSUNG_ENTRIES)
};
struct TDewarpVivotekEntries {
  QRV_ENTRY_LIST(QRV_DEWARP_VIVOTEK_ENTRIES)
};

using TDewarpACTiLibrary = TLibraryBinding<TDewarpACTiEntries>;
using TDewarpAxis1Library = TLibraryBinding<TDewarpAxis1Entries>;
using TDewarpAxis2Library = TLibraryBinding<TDewarpAxis2Entries>;
using TDewarpDynacolorLibrary = TLibraryBinding<TDewarpDynacolorEntries>;
using TDewarpGrandEyeLibrary = TLibraryBinding<TDewarpGrandEyeEntries>;
using TDewarpImmervisionLibrary = TLibraryBinding<TDewarpImmervisionEntries>;
using TDewarpOpteraLibrary = TLibraryBinding<TDewarpOpteraEntries>;
using TDewarpSamsungLibrary = TLibraryBinding<TDewarpSamsungEntries>;
using TDewarpVivotekLibrary = TLibraryBinding<TDewarpVivotekEntries>;

// Defined constexpr in dewarp_libraries.cpp and declared here so other units can read a spec's
// fields, such as its FileName.
extern const TLibrarySpec<TDewarpACTiEntries> kDewarpACTiSpec;
extern const TLibrarySpec<TDewarpAxis1Entries> kDewarpAxis1Spec;
extern const TLibrarySpec<TDewarpAxis2Entries> kDewarpAxis2Spec;
extern const TLibrarySpec<TDewarpDynacolorEntries> kDewarpDynacolorSpec;
extern const TLibrarySpec<TDewarpGrandEyeEntries> kDewarpGrandEyeSpec;
extern const TLibrarySpec<TDewarpImmervisionEntries> kDewarpImmervisionSpec;
extern const TLibrarySpec<TDewarpOpteraEntries> kDewarpOpteraSpec;
extern const TLibrarySpec<TDewarpSamsungEntries> kDewarpSamsungSpec;
extern const TLibrarySpec<TDewarpVivotekEntries> kDewarpVivotekSpec;

// Each returns the process-wide binding for its spec through ProcessBinding, so callers can reach
// a library without naming its spec.
TDewarpACTiLibrary& DewarpACTiLibrary();
TDewarpAxis1Library& DewarpAxis1Library();
TDewarpAxis2Library& DewarpAxis2Library();
TDewarpDynacolorLibrary& DewarpDynacolorLibrary();
TDewarpGrandEyeLibrary& DewarpGrandEyeLibrary();
TDewarpImmervisionLibrary& DewarpImmervisionLibrary();
TDewarpOpteraLibrary& DewarpOpteraLibrary();
TDewarpSamsungLibrary& DewarpSamsungLibrary();
TDewarpVivotekLibrary& DewarpVivotekLibrary();

}  // namespace ostravix

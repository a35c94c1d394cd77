/*
 * Defines the specs of the nine dewarp libraries and one accessor per spec that returns its
 * process-wide binding. Every spec sets a FileName, and all but kDewarpDynacolorSpec place it
 * under the Fisheye\32bit folder. Some specs add MaskFPU or an Accept test. None sets Gate or a
 * version, so those fields keep the TLibrarySpec defaults.
 */
#include "video/libraries/dewarp_libraries.h"

namespace ostravix {

// Accept takes AllEntriesBound instantiated with this library's own entries struct, so the check
// covers exactly its list.
constexpr TLibrarySpec<TDewarpACTiEntries> kDewarpACTiSpec{
    .FileName = "Fisheye\\32bit\\QRV32DewarpACTi1.dll", .MaskFPU = true, .Accept = AllEntriesBound<TDewarpACTiEntries>};
constexpr TLibrarySpec<TDewarpAxis1Entries> kDewarpAxis1Spec{.FileName = "Fisheye\\32bit\\QRV32DewarpAxis1.dll"};
constexpr TLibrarySpec<TDewarpAxis2Entries> kDewarpAxis2Spec{.FileName = "Fisheye\\32bit\\QRV32DewarpAxis2.dll"};
// The only file named without the Fisheye subfolder.
constexpr TLibrarySpec<TDewarpDynacolorEntries> kDewarpDynacolorSpec{
    .FileName = "QRV32DewarpDynacolor1.dll", .Accept = AllEntriesBound<TDewarpDynacolorEntries>};
constexpr TLibrarySpec<TDewarpGrandEyeEntries> kDewarpGrandEyeSpec{
    .FileName = "Fisheye\\32bit\\QRV32DewarpGrandEye1.dll",
    .MaskFPU = true,
    .Accept = AllEntriesBound<TDewarpGrandEyeEntries>};
constexpr TLibrarySpec<TDewarpImmervisionEntries> kDewarpImmervisionSpec{
    .FileName = "Fisheye\\32bit\\QRV32DewarpImmervision1.dll", .MaskFPU = true};
constexpr TLibrarySpec<TDewarpOpteraEntries> kDewarpOpteraSpec{.FileName = "Fisheye\\32bit\\QRV32DewarpOptera1.dll"};
constexpr TLibrarySpec<TDewarpSamsungEntries> kDewarpSamsungSpec{.FileName = "Fisheye\\32bit\\QRV32DewarpSamsung1.dll"};
constexpr TLibrarySpec<TDewarpVivotekEntries> kDewarpVivotekSpec{.FileName = "Fisheye\\32bit\\QRV32DewarpVivotek1.dll"};

// Each spec is a distinct template argument, so each accessor uses its own ProcessBinding
// instantiation.
TDewarpACTiLibrary& DewarpACTiLibrary() { return ProcessBinding<kDewarpACTiSpec>(); }
TDewarpAxis1Library& DewarpAxis1Library() { return ProcessBinding<kDewarpAxis1Spec>(); }
TDewarpAxis2Library& DewarpAxis2Library() { return ProcessBinding<kDewarpAxis2Spec>(); }
TDewarpDynacolorLibrary& DewarpDynacolorLibrary() { return ProcessBinding<kDewarpDynacolorSpec>(); }
TDewarpGrandEyeLibrary& DewarpGrandEyeLibrary() { return ProcessBinding<kDewarpGrandEyeSpec>(); }
TDewarpImmervisionLibrary& DewarpImmervisionLibrary() { return ProcessBinding<kDewarpImmervisionSpec>(); }
TDewarpOpteraLibrary& DewarpOpteraLibrary() { return ProcessBinding<kDewarpOpteraSpec>(); }
TDewarpSamsungLibrary& DewarpSamsungLibrary() { return ProcessBinding<kDewarpSamsungSpec>(); }
TDewarpVivotekLibrary& DewarpVivotekLibrary() { return ProcessBinding<kDewarpVivotekSpec>(); }

}  // namespace ostravix

/*
 * Runs the video subsystem's start-up once under std::call_once. Core modules come first, then
 * each outside library's Load in the order ForEachStartupLibrary lists them. Last come the
 * deferred initialize and finalize procedures. ForEachStartupLibrary calls visit once per library,
 * so any per-library step follows that same order.
 */
#include "video/video_modules.h"

#include <mutex>

#include "core/base/library_init.h"
#include "core/core_modules.h"
#include "video/decoders/codec_selection.h"
#include "video/decoders/cuda_manager.h"
#include "video/libraries/audio_libraries.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/libraries/codec_libraries.h"
#include "video/libraries/codecs_library.h"
#include "video/libraries/dewarp_libraries.h"
#include "video/libraries/ijl15_library.h"
#include "video/libraries/image_utils_library.h"
#include "video/libraries/mxpeg_library.h"
#include "video/libraries/nvml_library.h"
#include "video/libraries/quicksync_library.h"
#include "video/libraries/srtp_library.h"

namespace ostravix {
namespace {

// The libraries bound at process start, in the order they load.
template <class Visit>
void ForEachStartupLibrary(Visit&& visit) {
  visit(ImageUtilsLibrary());
  visit(IJL15Library());
  visit(CodecH263Library());
  visit(CodecH264Library());
  visit(CodecMPEG4Library());
  visit(DecodersLibrary());
  visit(CodecsLibrary());
  visit(SpeechCodecsLibrary());
  visit(CodecAACLibrary());
  visit(DewarpACTiLibrary());
  visit(DewarpAxis1Library());
  visit(DewarpAxis2Library());
  visit(DewarpDynacolorLibrary());
  visit(DewarpGrandEyeLibrary());
  visit(DewarpImmervisionLibrary());
  visit(DewarpOpteraLibrary());
  visit(DewarpSamsungLibrary());
  visit(DewarpVivotekLibrary());
  visit(CodecJPEGLibrary());
  visit(NVMLLibrary());
  visit(QuickSyncLibrary());
  visit(CodecMxPEGLibrary());
}

}  // namespace

void InitializeVideoModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitializeCoreModules();
    CodecsLibraryLock();  // exists before its library loads
    // Each library is taken by reference, and any result of Load is not checked here, so a library
    // that fails to load does not stop start-up.
    ForEachStartupLibrary([](auto& library) { library.Load(); });
    // These run later with the deferred initialization, after every library above has loaded, so
    // the codec choice can see which ones are present.
    RegisterUnitInitProc([] { SelectH263DecoderLibrary(); });
    RegisterUnitInitProc([] { SelectH264CodecLibraries(); });
    RegisterUnitInitProc([] { SelectMPEG4CodecLibraries(); });
    RegisterUnitInitProc([] { LoadSRTPLibrary(); });
    // SRTP is loaded and unloaded in the deferred steps, unlike the startup libraries, which stay
    // loaded.
    RegisterUnitFinalizeProc([] { UnloadSRTPLibrary(); });
    RegisterUnitInitProc(CreateCudaManagerLock);
    RegisterUnitFinalizeProc(FreeCudaManagerAndLock);
  });
}

}  // namespace ostravix

// Stand-in procedure sets for the tests of the FFmpeg-library and GPU decoders: a codec
// library whose answers a test sets and whose calls it counts, an image-utility library
// that only answers, and an NVIDIA Management Library over a table of GPUs. Their state is
// process-wide; Reset puts it back for each test.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

#include "video/decoders/video_decoder_ffmpeg.h"
#include "video/libraries/codecs_library.h"
#include "video/libraries/image_utils_library.h"
#include "video/libraries/nvml_library.h"

namespace ostravix::test {

// Codec library procedures whose answers the test sets in static fields and whose calls are
// counted; Entries wires them into a TCodecsEntries.
struct FakeCodecs {
  // What DecodeVideoPacket answers.
  static inline int32_t status = 0;
  // gotFrame sets the got flag that Decode writes; giveFrame decides whether Decode returns a
  // frame handle or null.
  static inline bool gotFrame = true;
  static inline bool giveFrame = true;
  static inline int32_t width = 64, height = 48;
  // CreateVideoDecoder fails from this call on (counting from 1); 0: never.
  static inline int failCreatesFrom = 0;

  // Counters of the Create, Decode and FreeFrame calls; a failing Create still counts.
  static inline int creates = 0, decodes = 0, frameFrees = 0;
  static inline void* lastDecodedCodec = nullptr;
  // Handles made by Create and not yet passed to Free; a test can check that this is empty to see
  // that each handle was freed.
  static inline std::set<void*> liveCodecs;
  // Pushed before the failure check, so failing creations are recorded too.
  static inline std::vector<TVideoDecoderOptions> options;  // of each creation
  static inline std::vector<int32_t> codecTypes;
  // Three 16-byte planes; their address serves as the decoded frame handle.
  static inline uint8_t planes[3][16] = {};

  // Puts every field except planes back to its initial value; planes keep whatever a test wrote
  // into them.
  static void Reset() {
    status = 0, gotFrame = true, giveFrame = true, width = 64, height = 48, failCreatesFrom = 0;
    creates = decodes = frameFrees = 0;
    lastDecodedCodec = nullptr;
    liveCodecs.clear();
    options.clear();
    codecTypes.clear();
  }

  static void* Create(int32_t codecType, TVideoDecoderOptions decoderOptions) {
    ++creates;
    options.push_back(decoderOptions);
    codecTypes.push_back(codecType);
    // With failCreatesFrom set to 2, the first call gives a handle and the second and later calls
    // give null.
    if (failCreatesFrom != 0 && creates >= failCreatesFrom) return nullptr;
    // A one-byte allocation whose only use is a distinct pointer for each handle.
    void* codec = new char;
    liveCodecs.insert(codec);
    return codec;
  }
  static void Free(void* codec) {
    liveCodecs.erase(codec);
    delete static_cast<char*>(codec);
  }
  static void* Decode(void* codec, const void*, int32_t, int32_t* w, int32_t* h, int32_t* got, int32_t* st) {
    ++decodes;
    lastDecodedCodec = codec;
    *w = width, *h = height, *got = gotFrame ? 1 : 0, *st = status;
    // The same address comes back on every call, so the handle does not tell frames apart.
    return giveFrame ? &planes : nullptr;
  }
  // The plane index picks one of the three arrays; the row length is always 16.
  static void FrameData(void*, int32_t plane, uint8_t** data, int32_t* rowLength) {
    *data = planes[plane];
    *rowLength = 16;
  }
  // Only counted: the planes are static and need no freeing.
  static void FreeFrame(void*) { ++frameFrees; }

  static TCodecsEntries Entries() {
    TCodecsEntries entries;
    entries.CreateVideoDecoder = Create;
    entries.DecodeVideoPacket = Decode;
    entries.GetAVFrameData = FrameData;
    entries.FreeAVFrame = FreeFrame;
    entries.FreeAVCodec = Free;
    return entries;
  }
};

// Image conversion procedures that only count their calls and return 1 or 0 according to
// convertOK.
struct FakeImageUtils {
  static inline bool convertOK = true;
  static inline int planarConversions = 0, semiPlanarConversions = 0;

  static void Reset() { convertOK = true, planarConversions = semiPlanarConversions = 0; }

  static int32_t Planar(const uint8_t* const*, const int32_t*, void*, int32_t, int32_t, int32_t) {
    ++planarConversions;
    return convertOK ? 1 : 0;
  }
  static int32_t SemiPlanar(const uint8_t*, int32_t, const uint8_t*, int32_t, void*, int32_t, int32_t, int32_t) {
    ++semiPlanarConversions;
    return convertOK ? 1 : 0;
  }

  static TImageUtilsEntries Entries() {
    TImageUtilsEntries entries;
    entries.ConvertYUV420ToBGR = Planar;
    entries.ConvertYCbCr420ToBGR = SemiPlanar;
    return entries;
  }
};

// Both libraries loaded, as fakes.
inline TFFMPEGDecoderLibraries FakeLibraries() {
  // Resets the state of both sets, so each test that takes the libraries starts from the initial
  // answers and zero counts.
  FakeCodecs::Reset();
  FakeImageUtils::Reset();
  return {true, FakeCodecs::Entries(), true, FakeImageUtils::Entries()};
}

inline bool Activated() { return true; }

// One GPU row: processor and decoder load in percent, and memory used out of total.
struct FakeGPU {
  uint32_t processor = 0;  // percent
  uint64_t used = 0, total = 1000;
  uint32_t decoder = 0;  // percent
};

struct FakeNVML {
  // Handle gives out device pointers into this vector, so they stay valid only until Reset
  // replaces it.
  static inline std::vector<FakeGPU> gpus;
  static inline int32_t initResult = 0;
  static inline bool countFails = false;
  static inline bool queriesFail = false;
  static inline int inits = 0, shutdowns = 0;
  static inline std::atomic<int> queries{0};  // the manager's timer thread queries too

  // The default table is one GPU with all loads at zero and 1000 of memory.
  static void Reset(std::vector<FakeGPU> table = {FakeGPU()}) {
    gpus = std::move(table);
    initResult = 0, countFails = false, queriesFail = false;
    inits = shutdowns = queries = 0;
  }

  static int32_t Init() {
    ++inits;
    return initResult;
  }
  static int32_t Shutdown() {
    ++shutdowns;
    return 0;
  }
  // The count is written even when countFails is set; the flag changes only the status.
  static int32_t Count(uint32_t* count) {
    *count = uint32_t(gpus.size());
    return countFails ? 1 : 0;
  }
  static int32_t Handle(uint32_t index, TNVMLDevice* device) {
    ++queries;
    // An index past the table is answered with a failure status and is not read.
    if (queriesFail || index >= gpus.size()) return 1;
    *device = &gpus[index];
    return 0;
  }
  static const FakeGPU& Of(TNVMLDevice device) { return *static_cast<const FakeGPU*>(device); }
  static int32_t Utilization(TNVMLDevice device, TNVMLUtilization* utilization) {
    utilization->GPU = Of(device).processor;
    return 0;
  }
  static int32_t Memory(TNVMLDevice device, TNVMLMemory* memory) {
    memory->Total = Of(device).total;
    memory->Used = Of(device).used;
    // Free is derived as total minus used, e.g. 1000 and 300 give 700.
    memory->Free = Of(device).total - Of(device).used;
    return 0;
  }
  // A fixed sampling period of 1000 goes with the decoder percentage.
  static int32_t Decoder(TNVMLDevice device, uint32_t* utilization, uint32_t* period) {
    *utilization = Of(device).decoder;
    *period = 1000;
    return 0;
  }

  // Only the seven procedures above are set.
  static TNVMLEntries Entries() {
    TNVMLEntries entries;
    entries.nvmlInit = Init;
    entries.nvmlShutdown = Shutdown;
    entries.nvmlDeviceGetCount = Count;
    entries.nvmlDeviceGetHandleByIndex = Handle;
    entries.nvmlDeviceGetUtilizationRates = Utilization;
    entries.nvmlDeviceGetMemoryInfo = Memory;
    entries.nvmlDeviceGetDecoderUtilization = Decoder;
    return entries;
  }
};

}  // namespace ostravix::test

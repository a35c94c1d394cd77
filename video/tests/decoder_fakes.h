// Stand-in decoder classes for the tests of the decoder table and the dynamic decoder: one
// fake per decoder type, with that type's frame types, whose activation, readiness and
// decode results a test sets, and which count their instances.
#pragma once

#include <array>
#include <deque>
#include <stdexcept>
#include <utility>

#include "video/decoders/video_decoder.h"

namespace ostravix::test {

// Per-type settings and counters shared by every decoder of that type; a test writes the settings
// and reads the counters.
struct FakeBehaviour {
  bool activated = true;
  bool ready = true;
  bool throwOnCreate = false;
  bool throwOnDecode = false;
  int32_t latency = 0;
  std::deque<TDecodeResult> results;  // drOK once these are used up
  int created = 0, destroyed = 0, decodes = 0;

  // Decoders of this type still alive; a nonzero value after a test means one was never destroyed.
  int Alive() const { return created - destroyed; }
};

inline FakeBehaviour& Behaviour(TVideoDecoderType type) {
  static std::array<FakeBehaviour, 16> behaviours;
  // Indexed by the type value, so it covers types 0..15. Each type's state lasts across tests
  // until InstallFakes resets it.
  return behaviours[type];
}

// The frame types of each decoder type's family.
inline TVideoFrameTypes FramesOf(TVideoDecoderType type) {
  // The arrays are static, so the returned frame lists outlive the call. Several types share a
  // family; for example, the four H.264 types all claim 300..302.
  static constexpr uint16_t ijl[] = {1, 10}, jpeg[] = {1, 10, 11}, mpeg4[] = {100, 101, 102, 103},
                            h263[] = {200, 201, 202, 203, 204, 205}, h264[] = {300, 301, 302},
                            h265[] = {400, 401, 402}, mxpeg[] = {500, 501};
  switch (type) {
    case vdJPEGIJL15: return ijl;
    case vdJPEGIPP: case vdJPEGNative: return jpeg;
    case vdMPEG4IPP: case vdMPEG4FFMPEG: return mpeg4;
    case vdH263IPP: case vdH263FFMPEG: return h263;
    case vdH264IPP: case vdH264FFMPEG: case vdH264QuickSync: case vdH264Cuda: return h264;
    case vdH265FFMPEG: case vdH265QuickSync: case vdH265Cuda: return h265;
    case vdMxPEG: return mxpeg;
    case vdNone: break;
  }
  return {};
}

class FakeDecoderBase : public TVideoDecoder {
public:
  explicit FakeDecoderBase(TVideoDecoderType type) : Type(type) {
    // Throws before counting, so a failed construction adds nothing to created. It adds nothing to
    // destroyed either, since no destructor runs.
    if (Behaviour(type).throwOnCreate) throw std::runtime_error("cannot create");
    ++Behaviour(type).created;
  }
  ~FakeDecoderBase() override { ++Behaviour(Type).destroyed; }

  bool IsReady() override { return Behaviour(Type).ready; }
  int32_t GetFrameDecodingLatency() override { return Behaviour(Type).latency; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame&, TFastDIB*) override {
    FakeBehaviour& b = Behaviour(Type);
    // Counted before any throw, so a raising decode still counts.
    ++b.decodes;
    if (b.throwOnDecode) throw std::runtime_error("decode raised");
    if (b.results.empty()) return drOK;
    const TDecodeResult result = b.results.front();
    b.results.pop_front();
    return result;
  }

  const TVideoDecoderType Type;
};

// Binds a type value into the class so that its static members answer for that type.
template <TVideoDecoderType T>
class FakeDecoder : public FakeDecoderBase {
public:
  FakeDecoder() : FakeDecoderBase(T) {}
  static bool GetDecoderActivated() { return Behaviour(T).activated; }
  static TVideoFrameTypes GetSupportedFrames() { return FramesOf(T); }
  static TVideoDecoderType GetDecoderType() { return T; }
};

template <TVideoDecoderType T>
inline constexpr TVideoDecoderClass kFakeClass = VideoDecoderClassOf<FakeDecoder<T>>("FakeDecoder");

// Slot 0 stays null for vdNone. Slot i holds the class for type i, because the sequence 0..14 is
// shifted up by one.
template <size_t... I>
constexpr std::array<const TVideoDecoderClass*, 16> MakeFakeClasses(std::index_sequence<I...>) {
  return {nullptr, &kFakeClass<TVideoDecoderType(I + 1)>...};
}
inline constexpr std::array<const TVideoDecoderClass*, 16> kFakeClasses = MakeFakeClasses(std::make_index_sequence<15>());

// The decoder table emptied for a test (Install puts classes in) and restored afterwards.
class ScopedDecoderTable {
public:
  ScopedDecoderTable() {
    // The destructor needs each slot's previous class, so the value SetVideoDecoderClass returns
    // is kept and the slot is left empty.
    for (int t = 1; t < 16; ++t) saved_[size_t(t)] = SetVideoDecoderClass(TVideoDecoderType(t), nullptr);
  }
  ~ScopedDecoderTable() {
    // Restores every slot 1..15 to the class saved at construction.
    for (int t = 1; t < 16; ++t) SetVideoDecoderClass(TVideoDecoderType(t), saved_[size_t(t)]);
  }
  ScopedDecoderTable(const ScopedDecoderTable&) = delete;
  ScopedDecoderTable& operator=(const ScopedDecoderTable&) = delete;

  void Install(TVideoDecoderType type, const TVideoDecoderClass* decoderClass) {
    SetVideoDecoderClass(type, decoderClass);
  }
  // A fresh fake in every slot.
  void InstallFakes() {
    for (int t = 1; t < 16; ++t) {
      // Behaviour is reset before installing, so the counts and queued results of an earlier test
      // do not carry over.
      Behaviour(TVideoDecoderType(t)) = FakeBehaviour();
      Install(TVideoDecoderType(t), kFakeClasses[size_t(t)]);
    }
  }

private:
  std::array<const TVideoDecoderClass*, 16> saved_{};
};

}  // namespace ostravix::test

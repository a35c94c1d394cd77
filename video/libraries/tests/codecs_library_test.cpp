/*
 * Tests the codecs wrappers at three levels. The plain enum helpers and default options are
 * checked, and the overloads that take an entries record are driven with fakes that record their
 * arguments. The process-wide binding is used with the real library, and once more while a
 * test::ScopedBinding holds an empty binding in its place. Together these pin that an unbound
 * entry yields no decoder and no call.
 */
#include "video/libraries/codecs_library.h"

#include <gtest/gtest.h>

#include "video/tests/scoped_binding.h"

using namespace ostravix;

namespace {

// The last arguments the fakes saw. They start at values no real call produces, so a call that
// never happened stays visible.
int32_t lastCodec = -1;
TVideoDecoderOptions lastOptions{-1, -1, -1};
void* lastFreed = nullptr;

void* FakeCreate(int32_t codecType, TVideoDecoderOptions options) {
  lastCodec = codecType;
  lastOptions = options;
  // A non-null handle that the test can compare with what the wrapper returns.
  return &lastCodec;
}

void FakeFree(void* codec) { lastFreed = codec; }

TEST(CodecsLibrary, CodecTypesAndFrameFormats) {
  for (TVideoCodecType codec : {TVideoCodecType::vcH264, TVideoCodecType::vcMPEG4, TVideoCodecType::vcH263,
                                TVideoCodecType::vcH265}) {
    EXPECT_FALSE(IsCudaCodecType(codec));
    EXPECT_EQ(GetCodecFrameFormat(codec), 0);
  }
  for (TVideoCodecType codec : {TVideoCodecType::vcH264Cuda, TVideoCodecType::vcH265Cuda}) {
    EXPECT_TRUE(IsCudaCodecType(codec));
    EXPECT_EQ(GetCodecFrameFormat(codec), 1);
  }
  EXPECT_EQ(DefaultVideoDecoderOptions.Threads, 1);
  EXPECT_EQ(DefaultVideoDecoderOptions.HardwareFlag, 0);
  EXPECT_EQ(DefaultVideoDecoderOptions.GPUIndex, 0);
}

TEST(CodecsLibrary, CreationAndReleasePassThroughWhenBound) {
  TCodecsEntries entries;
  // A default record has no entry bound, so creation is expected to give nullptr without calling
  // anything.
  EXPECT_EQ(CreateCodecsVideoDecoder(entries, TVideoCodecType::vcH265, DefaultVideoDecoderOptions), nullptr);
  FreeCodecsAVCodec(entries, &lastCodec);  // unbound: nothing happens

  entries.CreateVideoDecoder = FakeCreate;
  entries.FreeAVCodec = FakeFree;
  void* codec = CreateCodecsVideoDecoder(entries, TVideoCodecType::vcH265Cuda, {.Threads = 2, .HardwareFlag = 1,
                                                                                .GPUIndex = 3});
  EXPECT_EQ(codec, &lastCodec);
  // The codec type reaches the library as its integer value, 5 for vcH265Cuda, and the options
  // arrive field for field.
  EXPECT_EQ(lastCodec, 5);
  EXPECT_EQ(lastOptions.Threads, 2);
  EXPECT_EQ(lastOptions.HardwareFlag, 1);
  EXPECT_EQ(lastOptions.GPUIndex, 3);
  FreeCodecsAVCodec(entries, nullptr);
  EXPECT_EQ(lastFreed, nullptr);
  FreeCodecsAVCodec(entries, codec);
  EXPECT_EQ(lastFreed, codec);
}

TEST(CodecsLibrary, OurLibraryServesTheFourCodecsAndNoGPU) {
  // Needs the codecs library loaded at start. It must bind the five calls the program makes,
  // create each software codec and answer nullptr for both CUDA types.
  ASSERT_TRUE(CodecsLoaded());
  const TCodecsEntries& procs = CodecsLibrary().Procs();
  for (bool bound : {procs.CreateVideoDecoder != nullptr, procs.DecodeVideoPacket != nullptr,
                     procs.GetAVFrameData != nullptr, procs.FreeAVFrame != nullptr, procs.FreeAVCodec != nullptr}) {
    EXPECT_TRUE(bound);
  }
  // Never called, so never exported.
  EXPECT_EQ(procs.GetDataPointerCount, nullptr);
  EXPECT_EQ(procs.CreateAudioDecoder, nullptr);
  for (TVideoCodecType codec : {TVideoCodecType::vcH264, TVideoCodecType::vcMPEG4, TVideoCodecType::vcH263,
                                TVideoCodecType::vcH265}) {
    void* handle = CreateCodecsVideoDecoder(codec, DefaultVideoDecoderOptions);
    EXPECT_NE(handle, nullptr) << int(codec);
    FreeCodecsAVCodec(handle);
  }
  for (TVideoCodecType codec : {TVideoCodecType::vcH264Cuda, TVideoCodecType::vcH265Cuda}) {
    EXPECT_EQ(CreateCodecsVideoDecoder(codec, DefaultVideoDecoderOptions), nullptr) << int(codec);
  }
}

TEST(CodecsLibrary, WithoutTheLibraryNoCodecIsCreated) {
  // While absent lives, the process-wide binding is expected unloaded. Creation then gives
  // nullptr, and release is expected to do nothing.
  test::ScopedBinding<TCodecsEntries> absent(CodecsLibrary());
  ASSERT_FALSE(CodecsLoaded());
  EXPECT_EQ(CreateCodecsVideoDecoder(TVideoCodecType::vcH264, DefaultVideoDecoderOptions), nullptr);
  FreeCodecsAVCodec(&lastCodec);
}

}  // namespace

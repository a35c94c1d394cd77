/*
 * Tests how codec libraries are chosen: each case loads a chosen set of test libraries, runs the
 * H.263, H.264 and MPEG-4 selection over a fresh TCodecSelection and checks which library each
 * decoder and encoder came from, by its name and by what its create procedure returns. The last
 * case checks the process-wide choice around the deferred initialization.
 */
#include "video/decoders/codec_selection.h"

#include <gtest/gtest.h>

#include "core/base/library_init.h"
#include "platform/tests/temp_registry.h"

using namespace ostravix;

namespace {

// The create procedures here return a number, not an object; read as an integer it is compared
// with each library's number to tell which library supplied the procedure.
intptr_t CreatedBy(TCodecCreateDecoder create) { return reinterpret_cast<intptr_t>(create()); }

// The stand-in libraries, each loaded when named. A choice made over them is good while
// they stay loaded.
struct Libraries {
  // A null file name leaves that library unloaded, which is how a case removes it from the choice.
  Libraries(const char* h263File, const char* h264File, const char* mpeg4File, const char* decodersFile) {
    if (h263File) h263.Load(h263File);
    if (h264File) h264.Load(h264File);
    if (mpeg4File) mpeg4.Load(mpeg4File);
    if (decodersFile) decoders.Load(decodersFile);
  }
  // Each call writes its codec's sets into the same selection; the common decoders library is
  // offered to all three.
  TCodecSelection Select() const {
    TCodecSelection selection;
    SelectH263DecoderLibrary(h263, decoders, selection);
    SelectH264CodecLibraries(h264, decoders, selection);
    SelectMPEG4CodecLibraries(mpeg4, decoders, selection);
    return selection;
  }
  TCodecH263Library h263{kCodecH263Spec};
  TCodecH264Library h264{kCodecH264Spec};
  TCodecMPEG4Library mpeg4{kCodecMPEG4Spec};
  TDecodersLibrary decoders{kDecodersSpec};
};

// With every library loaded, each codec's own library supplies its decoder, and the H.264 and
// MPEG-4 libraries supply the encoders.
TEST(CodecSelection, TheCodecSpecificLibraryWinsOverTheCommonOne) {
  const Libraries libraries("VideoH263.dll", "VideoH264.dll", "VideoMPEG4.dll", "VideoDecoders.dll");
  const TCodecSelection s = libraries.Select();
  EXPECT_TRUE(s.H263Decoder.Available);
  EXPECT_EQ(s.H263Decoder.LibraryName, "QRV32CodecH263.dll");
  EXPECT_EQ(CreatedBy(s.H263Decoder.Procs.CreateDecoder), 263);
  EXPECT_EQ(s.H264Decoder.LibraryName, "QRV32CodecH264.dll");
  EXPECT_EQ(CreatedBy(s.H264Decoder.Procs.CreateDecoder), 264);
  EXPECT_NE(s.H264Decoder.Procs.ChangeVideoDecodingSpeed, nullptr);
  EXPECT_EQ(s.MPEG4Decoder.LibraryName, "QRV32CodecMPEG4.dll");
  EXPECT_EQ(CreatedBy(s.MPEG4Decoder.Procs.CreateDecoder), 4);
  EXPECT_TRUE(s.H264Encoder.Available);
  EXPECT_EQ(s.H264Encoder.LibraryName, "QRV32CodecH264.dll");
  EXPECT_EQ(reinterpret_cast<intptr_t>(s.H264Encoder.Procs.CreateEncoder()), 264);
  EXPECT_TRUE(s.MPEG4Encoder.Available);
  EXPECT_EQ(reinterpret_cast<intptr_t>(s.MPEG4Encoder.Procs.CreateEncoder()), 4);
}

// All three decoders share the common library's create procedure, so each returns the same number.
TEST(CodecSelection, TheCommonLibraryDecodesAloneAndEncodesNothing) {
  const Libraries libraries(nullptr, nullptr, nullptr, "VideoDecoders.dll");
  const TCodecSelection s = libraries.Select();
  for (const TIPPDecoderSet* set : {&s.H263Decoder, &s.H264Decoder, &s.MPEG4Decoder}) {
    EXPECT_TRUE(set->Available);
    EXPECT_EQ(set->LibraryName, "QRVDecoders.dll");
    EXPECT_EQ(CreatedBy(set->Procs.CreateDecoder), 400);
  }
  EXPECT_FALSE(s.H264Encoder.Available);
  EXPECT_FALSE(s.MPEG4Encoder.Available);
  EXPECT_EQ(s.H264Encoder.Procs.CreateEncoder, nullptr);
}

TEST(CodecSelection, WithoutLibrariesNothingIsAvailable) {
  const Libraries libraries(nullptr, nullptr, nullptr, nullptr);
  const TCodecSelection s = libraries.Select();
  for (const TIPPDecoderSet* set : {&s.H263Decoder, &s.H264Decoder, &s.MPEG4Decoder}) {
    EXPECT_FALSE(set->Available);
    // An unavailable set keeps an empty name and an incomplete procedure set.
    EXPECT_EQ(set->LibraryName, "");
    EXPECT_FALSE(set->Procs.Complete());
  }
  EXPECT_FALSE(s.H264Encoder.Available);
  EXPECT_FALSE(s.MPEG4Encoder.Available);
}

// The H.264 decoder falls back to the common library and no H.264 encoder is taken from the
// rejected one.
TEST(CodecSelection, AnOldH264LibraryIsFreedSoH264FallsBackAndHasNoEncoder) {
  const Libraries libraries(nullptr, "VideoH264Old.dll", nullptr, "VideoDecoders.dll");
  const TCodecSelection s = libraries.Select();
  EXPECT_EQ(s.H264Decoder.LibraryName, "QRVDecoders.dll");
  EXPECT_FALSE(s.H264Encoder.Available);
}

TEST(CodecSelection, ALibraryLackingADecoderProcedureIsPassedOverForDecoding) {
  const Libraries libraries(nullptr, "VideoH264NoDecode.dll", nullptr, "VideoDecoders.dll");
  const TCodecSelection s = libraries.Select();
  EXPECT_EQ(s.H264Decoder.LibraryName, "QRVDecoders.dll");
  EXPECT_EQ(CreatedBy(s.H264Decoder.Procs.CreateDecoder), 400);
  EXPECT_TRUE(s.H264Encoder.Available);  // its encoder set is whole
  // A value other than 264 shows the encoder came from this library, not from the complete H.264
  // library.
  EXPECT_EQ(reinterpret_cast<intptr_t>(s.H264Encoder.Procs.CreateEncoder()), 2641);
}

TEST(CodecSelection, TheProcessChoiceIsMadeByTheDeferredInitialization) {
  // Before it, nothing is available; with no codec library beside the program, nothing
  // is after it either.
  const auto none = [] {
    const TCodecSelection& s = CodecSelection();
    return !s.H263Decoder.Available && !s.H264Decoder.Available && !s.MPEG4Decoder.Available &&
           !s.H264Encoder.Available && !s.MPEG4Encoder.Available;
  };
  EXPECT_TRUE(none());
  TempRegistry registry;  // the initialization reads settings
  InitializeLibraries();
  EXPECT_TRUE(none());
  // Undoes the initialization so later tests start without it.
  FinalizeLibraries(false);
}

}  // namespace

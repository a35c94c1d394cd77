/*
 * Tests the MxPEG decoder against a library bound through ScopedBinding, whose behaviour is set by
 * its FixtureMxPEGScript entry and whose calls are read back from its FixtureMxPEGRecord entry.
 * SetUp scripts an 8 x 4 picture and then builds the decoder, and each test may script again
 * before decoding. The debug-dump tests also run in a fresh temporary current directory. There
 * they check that a frame the decoder cannot parse is written to kMxPEGDebugFileName, and what
 * happens when that write is blocked or fails.
 */
#include "video/decoders/video_decoder_mxpeg.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "video/decoders/mxpeg_debug_dump.h"
#include "video/tests/fixtures/decoder_library_fixtures.h"
#include "video/tests/frame_bytes.h"
#include "video/tests/mxpeg_frames.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/temp_decoder_switches.h"

namespace ostravix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::MxPEG;
using test::MxPEGFixtureRecord;
using test::MxPEGFixtureScript;

using test::Concat;
using test::kInterlaceBlock;

// 500 is one of the two frame types the class reports, 500 and 501.
TVideoFrame Frame(const Bytes& bytes, uint16_t frameType = 500) { return test::Frame(bytes, frameType); }

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh temporary folder as the process's current directory for one test.
class TempCurrentDirectory {
public:
  TempCurrentDirectory() {
    char old[PATH_MAX] = {};
    // Falls back to "/" when getcwd fails, so the destructor still has a directory to return to.
    old_ = getcwd(old, sizeof old) ? old : "/";
    std::string pattern = (fs::temp_directory_path() / "ostravix-mxpeg-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the directory, hence the writable
    // pattern.data().
    dir_ = mkdtemp(pattern.data());
    EXPECT_EQ(chdir(dir_.c_str()), 0);
  }
  ~TempCurrentDirectory() {
    // Returns to the old directory before removing the temporary one; errors are ignored because
    // the failed-write test has already removed it.
    EXPECT_EQ(chdir(old_.c_str()), 0);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // A copy would chdir back and remove the directory a second time.
  TempCurrentDirectory(const TempCurrentDirectory&) = delete;
  TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

  const fs::path& Dir() const { return dir_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Sorted so comparisons do not depend on directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::string old_;
  fs::path dir_;
};

class MxPEGDecoderTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CodecMxPEGLoaded()) << "stand-in library missing";
    MxPEGFixtureScript script;
    script.Width = 8;
    script.Height = 4;
    // 8 x 4 pixels at 3 bytes each is 96 bytes, exactly the picture the decoder copies.
    script.PictureLength = 8 * 4 * 3;
    Script(script);
    decoder_ = std::make_unique<TVideoDecoderMxPEG>();
    ASSERT_TRUE(decoder_->IsReady());
  }

  static void Script(const MxPEGFixtureScript& script) {
    reinterpret_cast<test::TMxPEGFixtureScriptProc>(
        GetProcAddress(CodecMxPEGLibrary().Handle(), "FixtureMxPEGScript"))(&script);
  }
  static const MxPEGFixtureRecord& Record() {
    return *reinterpret_cast<test::TMxPEGFixtureRecordProc>(
        GetProcAddress(CodecMxPEGLibrary().Handle(), "FixtureMxPEGRecord"))();
  }

  TDecodeResult Decode(const Bytes& bytes) { return decoder_->DecodeVideoFrame(Frame(bytes), &output_); }

  test::TempDecoderSwitches switches_;
  // Declared before decoder_, so the decoder is destroyed, and its handle freed, while the library
  // is still bound.
  test::ScopedBinding<TCodecMxPEGEntries> library_{CodecMxPEGLibrary(), "VideoMxPEGFake.dll"};
  std::unique_ptr<TVideoDecoder> decoder_;
  TFastDIB output_;
};

TEST_F(MxPEGDecoderTest, ClassAnswers) {
  const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(vdMxPEG);
  ASSERT_NE(decoderClass, nullptr);
  EXPECT_STREQ(decoderClass->ClassName, "TVideoDecoderMxPEG");
  EXPECT_EQ(decoderClass->GetDecoderType(), vdMxPEG);
  EXPECT_EQ(decoderClass->GetCompressionType(), vcMxPEG);
  EXPECT_EQ(decoderClass->GetBitmapOrientation(), boBottomUp);
  EXPECT_EQ(decoderClass->GetDecoderFiles(), TStringArray{"QRV32CodecMxPEG.dll"});
  TVideoFrameTypeSet frames;
  GetVideoDecoderSupportedFrames(vdMxPEG, frames);
  EXPECT_EQ(frames, (TVideoFrameTypeSet{500, 501}));
  EXPECT_EQ(decoder_->GetFrameDecodingLatency(), 0);
  // Activated unless switched off; switched off, none is made.
  EXPECT_TRUE(decoderClass->GetDecoderActivated());
  EXPECT_NE(CreateActivatedVideoDecoder(vdMxPEG), nullptr);
  test::TempDecoderSwitches::Write("VideoDecoder_MXPEG_Activated", false);
  // Once switched off, no decoder is made; switches_ restores the switch afterwards.
  EXPECT_EQ(CreateActivatedVideoDecoder(vdMxPEG), nullptr);
}

TEST_F(MxPEGDecoderTest, HoldsAHandleOnlyWithTheLibraryAndTheSwitch) {
  // The handle taken by SetUp's decoder; destroying that decoder frees it.
  EXPECT_EQ(Record().Creates, 1);
  decoder_.reset();
  EXPECT_EQ(Record().Frees, 1);
  EXPECT_FALSE(TVideoDecoderMxPEG(false).IsReady());
  // A binding without a library name leaves the entries unbound for the rest of the test.
  test::ScopedBinding<TCodecMxPEGEntries> absent(CodecMxPEGLibrary());
  TVideoDecoderMxPEG withoutLibrary;
  EXPECT_FALSE(withoutLibrary.IsReady());
  EXPECT_EQ(withoutLibrary.DecodeVideoFrame(Frame(MxPEG::KeyPicture()), &output_), drFailed);
}

TEST_F(MxPEGDecoderTest, DecodesTheWholeFrameAfterItsMetadataIntoABottomUpBitmap) {
  const Bytes frame = Concat(MxPEG::KeyPicture(), MxPEG().Segment(0xED, Bytes(6, 1)).Bytes());
  const Bytes withBlock = Concat(Bytes{0xD5, 0xFF, 0x5A, 0xDA, 0, 0, 0, 0}, frame);
  ASSERT_EQ(decoder_->DecodeVideoFrame(Frame(withBlock, 501), &output_), drOK);
  // The library gets the frame after the 8-byte block, and only the frame's own length.
  EXPECT_EQ(Record().LastData, withBlock.data() + 8);
  EXPECT_EQ(Record().LastLength, int32_t(frame.size()));
  EXPECT_EQ(output_.Width(), 8);
  EXPECT_EQ(output_.Height(), 4);
  EXPECT_EQ(output_.BitCount(), 24);
  // The library writes byte i as i * 7, truncated to 8 bits.
  for (size_t i = 0; i < output_.ImageSize(); ++i) ASSERT_EQ(output_.Bits()[i], uint8_t(i * 7)) << i;
}

TEST_F(MxPEGDecoderTest, CopiesNoMoreThanTheShorterOfPictureAndBitmap) {
  // 10 bytes is shorter than the 96-byte bitmap, and 146 is longer.
  for (int32_t length : {10, 8 * 4 * 3 + 50}) {
    MxPEGFixtureScript script;
    script.Width = 8;
    script.Height = 4;
    script.PictureLength = length;
    Script(script);
    ASSERT_TRUE(output_.SetSize(8, 4, 24));
    std::fill(output_.Bits(), output_.Bits() + output_.ImageSize(), 0xEE);
    ASSERT_EQ(Decode(MxPEG::KeyPicture()), drOK) << length;
    // For 10, bytes 0 to 9 are written and 10 to 95 keep the 0xEE fill; for 146, all 96 are
    // written.
    const size_t copied = std::min(size_t(length), output_.ImageSize());
    for (size_t i = 0; i < output_.ImageSize(); ++i) {
      ASSERT_EQ(output_.Bits()[i], i < copied ? uint8_t(i * 7) : 0xEE) << length << " at " << i;
    }
  }
}

TEST_F(MxPEGDecoderTest, AnInterlaceItemWeavesThePicture) {
  ASSERT_EQ(Decode(Concat(kInterlaceBlock, MxPEG::KeyPicture())), drOK);
  // Memory row 1 takes what the library wrote as row 2 (the first of the lower half).
  const int row = output_.RowLength();
  EXPECT_EQ(output_.Scanline(1)[0], uint8_t(2 * row * 7));
}

TEST_F(MxPEGDecoderTest, LibraryRefusalsFail) {
  struct Case {
    const char* name;
    int32_t decodeAnswer;
    bool parameters;
    int32_t width, height;
  };
  // Each case fails at a different step: the decode answer, the parameter read, a zero width, a
  // negative height, or a pixel count above the decoders' cap.
  for (const Case& c : {Case{"decode refused", 3, true, 8, 4}, Case{"no parameters", 0, false, 8, 4},
                        Case{"no width", 0, true, 0, 4}, Case{"negative height", 0, true, 8, -4},
                        Case{"too many pixels", 0, true, 16384, 8193}}) {
    MxPEGFixtureScript script;
    script.DecodeAnswer = c.decodeAnswer;
    script.ParametersAnswer = c.parameters;
    script.Width = c.width;
    script.Height = c.height;
    script.PictureLength = 16;
    Script(script);
    EXPECT_EQ(Decode(MxPEG::KeyPicture()), drFailed) << c.name;
  }
  // No failing case got as far as sizing the bitmap.
  EXPECT_TRUE(output_.IsEmpty());
}

TEST_F(MxPEGDecoderTest, FramesWithoutDataFail) {
  TVideoFrame frame = Frame(MxPEG::KeyPicture());
  EXPECT_EQ(decoder_->DecodeVideoFrame(frame, nullptr), drFailed);
  frame.Len = 0;
  EXPECT_EQ(decoder_->DecodeVideoFrame(frame, &output_), drFailed);
  frame.Data = nullptr;
  frame.Len = 10;
  EXPECT_EQ(decoder_->DecodeVideoFrame(frame, &output_), drFailed);
  // None of these frames reached the library.
  EXPECT_EQ(Record().Decodes, 0);
}

class MxPEGDebugDumpTest : public MxPEGDecoderTest {
protected:
  TempCurrentDirectory cwd_;
  // cwd_ is declared first, so it already exists when dump_ is built from its path.
  const fs::path dump_ = cwd_.Dir() / kMxPEGDebugFileName;
};

TEST_F(MxPEGDebugDumpTest, AnUnparsableFrameIsKeptExactlyAsReceived) {
  // The dump holds the frame exactly as received, metadata block included.
  const Bytes frame = Concat(kInterlaceBlock, MxPEG().Soi().Tables().Scan().Eoi().Bytes());  // no comment
  EXPECT_EQ(decoder_->DecodeVideoFrame(Frame(frame), &output_), drFailed);
  EXPECT_EQ(Record().Decodes, 0);
  EXPECT_EQ(FileBytes(dump_), frame);
  struct stat st {};
  ASSERT_EQ(stat(dump_.c_str(), &st), 0);
  // Owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next one replaces it, and no temporary file is left beside it.
  const Bytes second = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02};
  EXPECT_EQ(Decode(second), drFailed);
  EXPECT_EQ(FileBytes(dump_), second);
  EXPECT_EQ(cwd_.Names(), std::vector<std::string>{kMxPEGDebugFileName});
  // A frame that parses writes nothing.
  EXPECT_EQ(Decode(MxPEG::KeyPicture()), drOK);
  EXPECT_EQ(FileBytes(dump_), second);
}

TEST_F(MxPEGDebugDumpTest, ALinkPlantedUnderTheNameIsReplacedNotFollowed) {
  const fs::path target = cwd_.Dir() / "precious";
  std::ofstream(target) << "keep me";
  // The dump name now points at another file.
  fs::create_symlink(target, dump_);
  const Bytes frame = {0x01, 0x02, 0x03};
  EXPECT_EQ(Decode(frame), drFailed);
  EXPECT_FALSE(fs::is_symlink(dump_));
  EXPECT_EQ(FileBytes(dump_), frame);
  // The file behind the link is left untouched.
  EXPECT_EQ(FileBytes(target), (Bytes{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
}

TEST_F(MxPEGDebugDumpTest, AFailedWriteFailsTheFrameAndLeavesNothing) {
  // Removes the empty current directory itself, so any write into it fails.
  fs::remove(cwd_.Dir());  // the current directory is gone
  EXPECT_EQ(Decode({0x01, 0x02, 0x03}), drFailed);
  EXPECT_FALSE(WriteMxPEGDebugDump(Bytes{1}.data(), 1));
  // The failed write did not create the directory again.
  EXPECT_FALSE(fs::exists(cwd_.Dir()));
}

}  // namespace
}  // namespace ostravix

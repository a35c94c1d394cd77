/*
 * Tests the video encoders: the default parameters and the type table (1 and 2 JPEG, 3 MPEG-4, 4
 * H.264). It also covers the base encoder, size fitting at the first picture and scaling of later
 * ones, the buffer, stream and frame forms, and behaviour without the JPEG library. The MPEG-4 and
 * H.264 encoders are driven through the FakeCodec procedure set, whose static fields record each
 * call and set its answers. Those statics persist across tests, so the IPPEncoder fixture resets
 * the answers before each test; the recorded arguments are not reset and are read only after the
 * test's own call.
 */
#include "video/encoders/video_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "video/encoders/video_encoder_ipp.h"
#include "video/encoders/video_encoder_jpeg.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/test_pictures.h"

using namespace ostravix;
using namespace ostravix::test;

namespace {

TEST(VideoEncoder, DefaultParameters) {
  const TVideoEncodingParameters p = DefaultVideoEncodingParameters;
  EXPECT_EQ(p.Width, 320);
  EXPECT_EQ(p.Height, 240);
  EXPECT_FALSE(p.KeepAspectRatio);
  EXPECT_EQ(p.Quality, 70);
  EXPECT_EQ(p.FrameRate, 20);
  EXPECT_EQ(p.RateControl, rcQuality);
  EXPECT_EQ(p.Bitrate, 1048576);
  EXPECT_EQ(p.IDistance, 20);
}

TEST(VideoEncoder, EncoderTypes) {
  const struct {
    int32_t type;
    TVideoCompressionType compression;
  } cases[] = {{1, vcJPEG}, {2, vcJPEG}, {3, vcMPEG4}, {4, vcH264}};
  for (const auto& c : cases) {
    const TVideoEncoderClass* encoderClass = GetVideoEncoderClass(c.type);
    ASSERT_NE(encoderClass, nullptr) << c.type;
    EXPECT_EQ(encoderClass->GetCompressionType(), c.compression) << c.type;
    // An encoder is created even when its library is absent; it then answers erLibraryNotLoaded at
    // Encode.
    EXPECT_NE(CreateVideoEncoderOfType(c.type, DefaultVideoEncodingParameters), nullptr);
  }
  // 0, 5 and -1 lie outside the table and get neither a class nor an encoder.
  for (int32_t type : {0, 5, -1}) {
    EXPECT_EQ(GetVideoEncoderClass(type), nullptr) << type;
    EXPECT_EQ(CreateVideoEncoderOfType(type, DefaultVideoEncodingParameters), nullptr) << type;
  }
  EXPECT_EQ(TVideoEncoder::GetCompressionType(), vcNone);
}

TEST(VideoEncoder, TheBaseEncodesNothing) {
  TVideoEncoder encoder(DefaultVideoEncodingParameters);
  const TFastDIB bmp = QuadrantPicture(8, 8);
  TBuffer buffer;
  TMemoryStream stream;
  // The frame is given a length and type beforehand, so the test can see that a failed Encode
  // resets them.
  TVideoFrame frame{.Data = buffer.Data(), .Len = 5, .FrameType = 9};
  uint16_t frameType = 0;
  EXPECT_EQ(encoder.Encode(bmp, buffer, frameType), erError);
  EXPECT_EQ(encoder.Encode(bmp, stream, frameType), erError);
  EXPECT_EQ(encoder.Encode(bmp, frame), erError);
  EXPECT_EQ(frame.Len, 0);  // cleared
  // A failed frame is also left with Timestamp -1.
  EXPECT_EQ(frame.Timestamp, -1);
}

// The JPEG an encoder made of a picture, decoded.
DecodedJPEG EncodeAndDecode(TVideoEncoder& encoder, const TFastDIB& bmp) {
  TBuffer buffer;
  uint16_t frameType = 0;
  // Any failure, or a frame type other than 1, gives a default DecodedJPEG, so the caller's size
  // checks fail.
  if (encoder.Encode(bmp, buffer, frameType) != erOK || frameType != 1) return {};
  return DecodeJPEG(buffer.Data(), size_t(buffer.GetSize()));
}

TEST(VideoEncoder, TheSizeIsFittedAtTheFirstPicture) {
  struct Case {
    int32_t width, height;
    bool keep;
    int pictureWidth, pictureHeight;
    int fittedWidth, fittedHeight;
  };
  // Without keep, each side is the smaller of the asked and the picture's side, so 100x500 asked
  // for 640x480 gives 100x480. With keep, the picture is fitted into the asked size and can grow:
  // 160x120 gives 320x240 and 100x100 gives 240x240. An asked side of 0 or less takes the
  // picture's own size.
  const Case cases[] = {
      {320, 240, false, 160, 120, 160, 120},  // never enlarged
      {320, 240, true, 160, 120, 320, 240},   // fitted keeping the aspect ratio
      {320, 240, true, 100, 100, 240, 240},
      {320, 240, false, 640, -480, 320, 240},
      {100, 500, false, 640, 480, 100, 480},
      {0, 240, false, 64, 48, 64, 48},  // the picture's own size
      {-5, 240, true, 64, -48, 64, 48},
      {320, 0, false, 64, 48, 64, 48},
  };
  // Both JPEG encoders, the library one (1) and the native one (2), must fit in the same way.
  for (int type : {1, 2}) {
    for (const Case& c : cases) {
      TVideoEncodingParameters p = DefaultVideoEncodingParameters;
      p.Width = c.width;
      p.Height = c.height;
      p.KeepAspectRatio = c.keep;
      const auto encoder = CreateVideoEncoderOfType(type, p);
      const DecodedJPEG decoded = EncodeAndDecode(*encoder, QuadrantPicture(c.pictureWidth, c.pictureHeight));
      EXPECT_EQ(decoded.width, c.fittedWidth) << "type " << type << " case " << c.width << "x" << c.height;
      EXPECT_EQ(decoded.height, c.fittedHeight) << "type " << type << " case " << c.width << "x" << c.height;
      // The fitted size is written back into the encoder's own parameters.
      EXPECT_EQ(encoder->EncodingParameters().Width, c.fittedWidth);
      EXPECT_EQ(encoder->EncodingParameters().Height, c.fittedHeight);
      EXPECT_TRUE(decoded.ShowsQuadrants());
    }
  }
}

TEST(VideoEncoder, LaterPicturesAreScaledToTheFittedSize) {
  for (int type : {1, 2}) {
    const auto encoder = CreateVideoEncoderOfType(type, DefaultVideoEncodingParameters);
    // The first picture, 160x120 under the default 320x240 without keep, fixes the size at
    // 160x120.
    EXPECT_EQ(EncodeAndDecode(*encoder, QuadrantPicture(160, 120)).width, 160);
    // Later pictures of either row order, even 800x60, are scaled to exactly 160x120 and do not
    // keep their aspect ratio.
    for (int height : {-600, 600, 60}) {
      const DecodedJPEG decoded = EncodeAndDecode(*encoder, QuadrantPicture(800, height));
      EXPECT_EQ(decoded.width, 160) << "type " << type;
      EXPECT_EQ(decoded.height, 120) << "type " << type;
      EXPECT_TRUE(decoded.ShowsQuadrants()) << "type " << type << " height " << height;
    }
  }
}

TEST(VideoEncoder, GreyPicturesOfTheFittedSizeAreConvertedFirst) {
  TFastDIB grey(16, -16, 8);  // the fitted size and row order, but 8-bit
  // Rows under 8 are set to 230; the test expects them at the top of the JPEG.
  for (int y = 0; y < 16; ++y) std::memset(grey.PictureRow(y), y < 8 ? 230 : 30, 16);
  for (int type : {1, 2}) {
    TVideoEncodingParameters p = DefaultVideoEncodingParameters;
    p.Width = 16;
    p.Height = 16;
    const auto encoder = CreateVideoEncoderOfType(type, p);
    // A larger picture first, so the work bitmap already has the grey picture's geometry.
    ASSERT_EQ(EncodeAndDecode(*encoder, QuadrantPicture(32, 32)).width, 16);
    const DecodedJPEG decoded = EncodeAndDecode(*encoder, grey);
    ASSERT_EQ(decoded.width, 16);
    // Rows 2 and 13 lie away from the band edge at 8, and 12 per channel allows for JPEG loss.
    EXPECT_TRUE(Near(decoded.At(8, 2), Colour{230, 230, 230}, 12)) << type;
    EXPECT_TRUE(Near(decoded.At(8, 13), Colour{30, 30, 30}, 12)) << type;
  }
}

TEST(VideoEncoder, StreamAndFrameFormsCarryTheSameJPEG) {
  for (int type : {1, 2}) {
    const TFastDIB bmp = QuadrantPicture(48, 32);
    const auto encoder = CreateVideoEncoderOfType(type, DefaultVideoEncodingParameters);
    TMemoryStream stream;
    // The stale bytes must not survive, as the byte-for-byte match with the frame form below
    // shows.
    stream.Write("stale", 5);
    uint16_t frameType = 0;
    ASSERT_EQ(encoder->Encode(bmp, stream, frameType), erOK);
    EXPECT_EQ(frameType, 1);
    EXPECT_TRUE(DecodeJPEG(stream.Memory(), size_t(stream.Size())).ShowsQuadrants());

    TVideoFrame frame;
    const double before = double(std::time(nullptr));
    ASSERT_EQ(encoder->Encode(bmp, frame), erOK);
    EXPECT_EQ(frame.FrameType, 1);
    // The frame form must carry exactly the bytes the stream form wrote.
    ASSERT_EQ(frame.Len, stream.Size());
    EXPECT_EQ(std::memcmp(frame.Data, stream.Memory(), size_t(frame.Len)), 0);
    // Now, as local days since 1899-12-30: within a day of the UTC figure.
    EXPECT_NEAR(frame.Timestamp, 25569.0 + before / 86400.0, 1.0);
  }
}

TEST(VideoEncoder, WithoutTheJPEGLibraryItsEncoderAnswersLibraryNotLoaded) {
  ScopedBinding absent(CodecJPEGLibrary());
  const auto encoder = CreateVideoEncoderOfType(1, DefaultVideoEncodingParameters);
  ASSERT_NE(encoder, nullptr);
  TBuffer buffer;
  buffer.AppendBuffer("keep", 4);
  TVideoFrame frame;
  // Run twice: repeat calls keep answering erLibraryNotLoaded, and frameType and frame.Data stay
  // untouched each time.
  for (int i = 0; i < 2; ++i) {
    uint16_t frameType = 7;
    EXPECT_EQ(encoder->Encode(QuadrantPicture(16, 16), buffer, frameType), erLibraryNotLoaded);
    EXPECT_EQ(frameType, 7);
    EXPECT_EQ(encoder->Encode(QuadrantPicture(16, 16), frame), erLibraryNotLoaded);
    EXPECT_EQ(frame.Data, nullptr);
  }
  // The 4 bytes appended beforehand remain the buffer's whole content.
  EXPECT_EQ(buffer.GetSize(), 4);
  // The native encoder needs no library.
  const auto native = CreateVideoEncoderOfType(2, DefaultVideoEncodingParameters);
  EXPECT_EQ(EncodeAndDecode(*native, QuadrantPicture(16, 16)).width, 16);
}

TEST(VideoEncoder, AFailedJPEGLeavesTheBufferLengthAsItWas) {
  const auto encoder = CreateVideoEncoderOfType(1, DefaultVideoEncodingParameters);
  TBuffer buffer;
  buffer.AppendBuffer("keep", 4);
  uint16_t frameType = 0;
  EXPECT_EQ(encoder->Encode(TFastDIB(), buffer, frameType), erError);  // the library refuses 0 x 0
  // The 4 bytes already in the buffer remain its whole content after the refusal.
  EXPECT_EQ(buffer.GetSize(), 4);
}

TEST(VideoEncoder, JPEGOutputHasRoomForTinyPictures) {
  // The capacity is at least 2048 bytes for any size, and exactly that for 0x0. An 8x8 picture
  // gets room for 16x16 at 24 bits (768 bytes). 1920x1080 gets at least a full 24-bit image, 5760
  // x 1080 = 6220800 bytes.
  EXPECT_GE(JPEGOutputCapacity(1, 1), 2048);
  EXPECT_GE(JPEGOutputCapacity(8, 8), 16 * 16 * 3);
  EXPECT_GE(JPEGOutputCapacity(1920, 1080), int32_t(DIBRowLength(1920, 24)) * 1080);
  EXPECT_EQ(JPEGOutputCapacity(0, 0), 2048);
}

// A stand-in for an MPEG-4 or H.264 encoder library, recording what it was asked.
struct FakeCodec {
  // Create hands out the address of this static, and Free counts only that address.
  static inline int handle = 0;
  static inline int created = 0, freed = 0, setUps = 0;
  // These fields set the answers of the next calls: acceptParameters for SetUp, encodeStatus and
  // encodedSize for Encode, and giveData and frameKind for GetData.
  static inline bool acceptParameters = true;
  static inline int32_t encodeStatus = 0, encodedSize = 10, frameKind = 1;
  static inline bool giveData = true;
  // These fields hold the last values seen: SetUp's arguments, and Encode's byte count and the
  // room offered in *size.
  static inline int32_t width = 0, height = 0, frameRate = 0, rateControl = -1, bitrate = 0, quality = 0,
                        iDistance = 0, byteCount = 0, roomOffered = 0;
  static inline std::vector<uint8_t> pixels;

  static void Reset() {
    created = freed = setUps = 0;
    acceptParameters = giveData = true;
    encodeStatus = 0;
    encodedSize = 10;
    frameKind = 1;
  }
  static void* Create() {
    ++created;
    return &handle;
  }
  static void Free(void* h) {
    if (h == &handle) ++freed;
  }
  static int32_t SetUp(void*, int32_t w, int32_t h, int32_t fr, int32_t rc, int32_t br, int32_t q, int32_t id) {
    ++setUps;
    width = w, height = h, frameRate = fr, rateControl = rc, bitrate = br, quality = q, iDistance = id;
    return acceptParameters;
  }
  // Reads the offered room from *size before overwriting it with encodedSize, so a test can check
  // both.
  static int32_t Encode(void*, const void* src, int32_t count, int32_t* size) {
    byteCount = count;
    roomOffered = *size;
    pixels.assign(static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + count);
    *size = encodedSize;
    return encodeStatus;
  }
  static int32_t GetData(void*, void* dest, int32_t size, int32_t* kind) {
    // Fills the size bytes the encoder asked for with 0xAB, which the tests look for in the
    // output.
    std::memset(dest, 0xAB, size_t(size));
    *kind = frameKind;
    return giveData;
  }
  static TIPPEncoderProcs Procs() { return {Create, Free, SetUp, Encode, GetData}; }
};

class IPPEncoder : public testing::Test {
protected:
  // The statics outlive a test, so the answers are reset before each one.
  void SetUp() override { FakeCodec::Reset(); }
};

TEST_F(IPPEncoder, WithoutTheLibraryAnswersLibraryNotLoaded) {
  // The test assumes the H.264 encoder library is unavailable here.
  ASSERT_FALSE(CodecSelection().H264Encoder.Available);
  for (int type : {3, 4}) {
    const auto encoder = CreateVideoEncoderOfType(type, DefaultVideoEncodingParameters);
    TBuffer buffer;
    uint16_t frameType = 0;
    EXPECT_EQ(encoder->Encode(QuadrantPicture(8, 8), buffer, frameType), erLibraryNotLoaded);
  }
  // A set missing a procedure is no library either.
  TIPPEncoderProcs partial = FakeCodec::Procs();
  partial.GetEncodedData = nullptr;
  // With any procedure missing no handle is taken, and Create is not even called.
  TVideoEncoderH264IPP encoder(DefaultVideoEncodingParameters, partial);
  EXPECT_FALSE(encoder.HasHandle());
  EXPECT_EQ(FakeCodec::created, 0);
}

TEST_F(IPPEncoder, HandsTheFittedParametersOverOnceAndEncodesTheTopDownPicture) {
  TVideoEncodingParameters p = DefaultVideoEncodingParameters;
  // rcBitrate reaches SetUp as 1.
  p.RateControl = rcBitrate;
  p.Bitrate = 512000;
  p.Quality = 55;
  p.FrameRate = 12;
  p.IDistance = 30;
  {
    TVideoEncoderMPEG4IPP encoder(p, FakeCodec::Procs());
    EXPECT_EQ(FakeCodec::created, 1);
    TBuffer buffer;
    uint16_t frameType = 0;
    const TFastDIB bmp = QuadrantPicture(160, 120);  // bottom-up
    ASSERT_EQ(encoder.Encode(bmp, buffer, frameType), erOK);
    EXPECT_EQ(FakeCodec::width, 160);
    EXPECT_EQ(FakeCodec::height, 120);
    EXPECT_EQ(FakeCodec::frameRate, 12);
    EXPECT_EQ(FakeCodec::rateControl, 1);
    EXPECT_EQ(FakeCodec::bitrate, 512000);
    EXPECT_EQ(FakeCodec::quality, 55);
    EXPECT_EQ(FakeCodec::iDistance, 30);
    // 160 pixels at 24 bits is 480 bytes per row, already a multiple of 4, so 480 x 120 = 57600
    // bytes. Both the byte count and the room offered equal this.
    const int32_t imageSize = DIBRowLength(160, 24) * 120;
    EXPECT_EQ(FakeCodec::byteCount, imageSize);
    EXPECT_EQ(FakeCodec::roomOffered, imageSize);
    // Top row first: the red quadrant leads.
    EXPECT_EQ(FakeCodec::pixels[2], 255);
    // In BGR order byte 2 is red and byte 0 blue, so the first pixel is the red top-left quadrant.
    EXPECT_EQ(FakeCodec::pixels[0], 0);
    // The 10 encoded bytes filled by GetData make up the whole buffer.
    EXPECT_EQ(buffer.GetSize(), 10);
    EXPECT_EQ(buffer.Data()[9], 0xAB);
    // Frame kind 1 from GetData becomes MPEG-4 frame type 101.
    EXPECT_EQ(frameType, 101);
    ASSERT_EQ(encoder.Encode(bmp, buffer, frameType), erOK);
    // The second picture does not call SetUp again, because the parameters are handed over once.
    EXPECT_EQ(FakeCodec::setUps, 1);
  }
  // Destroying the encoder frees its one handle.
  EXPECT_EQ(FakeCodec::freed, 1);
}

TEST_F(IPPEncoder, FrameKindsMapToFrameTypes) {
  const struct {
    int32_t kind;
    uint16_t mpeg4, h264;
  } cases[] = {{1, 101, 300}, {2, 102, 301}, {0, 0, 0}, {3, 0, 0}};
  for (const auto& c : cases) {
    FakeCodec::frameKind = c.kind;
    TVideoEncoderMPEG4IPP mpeg4(DefaultVideoEncodingParameters, FakeCodec::Procs());
    TVideoEncoderH264IPP h264(DefaultVideoEncodingParameters, FakeCodec::Procs());
    TVideoFrame frame;
    ASSERT_EQ(mpeg4.Encode(QuadrantPicture(8, 8), frame), erOK);
    EXPECT_EQ(frame.FrameType, c.mpeg4) << c.kind;
    ASSERT_EQ(h264.Encode(QuadrantPicture(8, 8), frame), erOK);
    EXPECT_EQ(frame.FrameType, c.h264) << c.kind;
    EXPECT_EQ(frame.Len, 10);
  }
}

TEST_F(IPPEncoder, RefusedParametersAnswerNotInitializedAndAreTriedAgain) {
  FakeCodec::acceptParameters = false;
  TVideoEncoderH264IPP encoder(DefaultVideoEncodingParameters, FakeCodec::Procs());
  TBuffer buffer;
  uint16_t frameType = 0;
  // Each refused SetUp answers erNotInitialized, and the next Encode tries SetUp again, so the
  // count rises by one per call.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(encoder.Encode(QuadrantPicture(8, 8), buffer, frameType), erNotInitialized);
    EXPECT_EQ(FakeCodec::setUps, i);
  }
  FakeCodec::acceptParameters = true;
  // Once the parameters are accepted, the same encoder encodes normally.
  EXPECT_EQ(encoder.Encode(QuadrantPicture(8, 8), buffer, frameType), erOK);
}

TEST_F(IPPEncoder, EncodingFailuresAnswerErrorAndLeaveTheBufferLength) {
  struct Case {
    const char* what;
    int32_t status, size;
    bool data;
  };
  const int32_t imageSize = DIBRowLength(8, 24) * 8;
  // Four ways to fail: Encode returns nonzero, GetData returns false, the size exceeds the room
  // offered, or the size is negative. For 8x8 at 24 bits the room is 24 x 8 = 192 bytes, so 193 is
  // too long.
  for (const Case& c : {Case{"encode fails", 1, 10, true}, Case{"no data", 0, 10, false},
                        Case{"longer than the room", 0, imageSize + 1, true}, Case{"negative", 0, -1, true}}) {
    FakeCodec::encodeStatus = c.status;
    FakeCodec::encodedSize = c.size;
    FakeCodec::giveData = c.data;
    TVideoEncoderH264IPP encoder(DefaultVideoEncodingParameters, FakeCodec::Procs());
    TBuffer buffer;
    buffer.AppendBuffer("keep", 4);
    TMemoryStream stream;
    uint16_t frameType = 0;
    EXPECT_EQ(encoder.Encode(QuadrantPicture(8, 8), buffer, frameType), erError) << c.what;
    EXPECT_EQ(buffer.GetSize(), 4) << c.what;
    EXPECT_EQ(encoder.Encode(QuadrantPicture(8, 8), stream, frameType), erError) << c.what;
    // The stream, empty before, stays empty after the failure.
    EXPECT_EQ(stream.Size(), 0) << c.what;
  }
}

TEST_F(IPPEncoder, TheStreamFormEndsAtTheEncodedLength) {
  FakeCodec::encodedSize = 33;
  TVideoEncoderH264IPP encoder(DefaultVideoEncodingParameters, FakeCodec::Procs());
  TMemoryStream stream;
  uint16_t frameType = 0;
  ASSERT_EQ(encoder.Encode(QuadrantPicture(20, 10), stream, frameType), erOK);
  // The stream ends at the 33 encoded bytes, though a 20x10 picture was offered 60 x 10 = 600
  // bytes of room.
  EXPECT_EQ(stream.Size(), 33);
  // Kind 1 from GetData is H.264 frame type 300.
  EXPECT_EQ(frameType, 300);
}

}  // namespace

/*
 * Tests that a licence plate record saves as a block of four typed keys (DateTime, JPEGData,
 * LicensePlate, Data) and loads back from it. Pictures of 8 or 24 bits, stored bottom-up or
 * top-down, come back as 24-bit bottom-up bitmaps decoded from the JPEG. A failing load keeps the
 * fields it read before the failure, and it replaces the picture only after a whole decode. A
 * counting pixel allocator checks that an oversized JPEG header is turned down before any large
 * block is allocated. Assign and the copy constructor are checked for copying every field,
 * including when an object is assigned from itself.
 */
#include "model/lpr/lpr_license_plate_data.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "model/tests/wire_block.h"
#include "platform/tests/jpeg_bytes.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

using test::QuadrantColour;

// The JPEG test helpers return std::vector<uint8_t>, and the record works in TBytes, so this
// copies one into the other byte by byte.
TBytes ToBytes(const std::vector<uint8_t>& v) { return TBytes(v.begin(), v.end()); }

// A JPEG in the CMYK colour space, which no bitmap of ours holds.
TBytes CMYKJPEG(int width, int height) {
  // Four bytes per pixel, all 0x40, so the picture is flat. Only its colour space matters to the
  // test.
  std::vector<uint8_t> cmyk(size_t(width) * size_t(height) * 4, 0x40);
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  TBytes jpeg;
  // A pitch of 0 lets TurboJPEG work out the row stride from the width and TJPF_CMYK. If
  // compression fails, jpeg stays empty, and the caller asserts on that.
  if (tjCompress2(handle, cmyk.data(), width, 0, height, TJPF_CMYK, &out, &size, TJSAMP_444, 90, 0) == 0) {
    jpeg.assign(out, out + size);
  }
  // The output buffer is freed and the handle destroyed on both paths, after the bytes have been
  // copied into jpeg.
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

// Records the largest pixel block any bitmap asks for while in scope.
class LargestPixelBlock {
public:
  // The maximum is static, so it is reset before the allocator is installed. This makes each scope
  // measure only its own allocations. Two instances alive at once would share one count, and the
  // first destructor would reset the allocator for both.
  LargestPixelBlock() {
    largest_ = 0;
    TFastDIB::SetPixelAllocator(&kCounting);
  }
  ~LargestPixelBlock() { TFastDIB::SetPixelAllocator(nullptr); }
  size_t Bytes() const { return largest_; }

private:
  // Keeps the largest requested size seen so far, then hands the request to malloc. Free receives
  // the size but does not need it.
  static uint8_t* Allocate(size_t size) {
    largest_ = std::max(largest_, size);
    return static_cast<uint8_t*>(std::malloc(size));
  }
  static void Free(uint8_t* block, size_t) { std::free(block); }
  static inline size_t largest_ = 0;
  // A static constexpr table keeps the address passed to SetPixelAllocator valid for as long as it
  // is installed.
  static constexpr TPixelAllocator kCounting{Allocate, Free};
};

// Every field is set to a value that differs from PlateBlock's values. This lets a test see which
// fields a failed load overwrote. The outer LicensePlate differs from Data.LicensePlate, and Speed
// 40 shows the recognition was left untouched.
TLPRLicensePlateData SamplePlate(TFastDIB picture) {
  TLPRLicensePlateData plate;
  plate.DateTime = TDateTime(45123.5);
  plate.LicensePlate = "ABC1D23";
  plate.Data.LicensePlate = "ABC1D23?";
  plate.Data.Tips = {TLPRPlateChar{{}, 1, 2, 'A', 99}};
  plate.Data.Speed = 40;
  plate.Picture = std::move(picture);
  return plate;
}

// Builds the block by hand with the four keys in the order Serialize writes them. DateTime
// 45000.25, plate text "P" and inner plate "inner" mark values that came from the block.
TBytes PlateBlock(const TBytes& jpeg, const char* plateText = "P") {
  TLPRCustomLicensePlateData data;
  data.LicensePlate = "inner";
  return WireBlock()
      .DateTime("DateTime", 45000.25)
      .Bytes("JPEGData", jpeg)
      .String("LicensePlate", plateText)
      .Bytes("Data", data.Serialize())
      .Build();
}

// Checks the saved key names and their wire types one position at a time, so a change of order
// fails here.
TEST(LPRLicensePlateDataTest, BlockHoldsTheFourKeysInOrder) {
  const TLPRLicensePlateData plate = SamplePlate(test::QuadrantPicture(32, 16));
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(plate.Serialize()));
  ASSERT_EQ(block.GetCount(), 4);
  const std::pair<const char*, TCommParamType> expected[] = {
      {"DateTime", ptDateTime}, {"JPEGData", ptBytes}, {"LicensePlate", ptString}, {"Data", ptBytes}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(block.GetParam(i).Name, expected[i].first);
    EXPECT_EQ(block.GetParam(i).GetParamType(), expected[i].second);
  }
  // Data is nested as the recognition's own serialized bytes.
  EXPECT_EQ(block.ReadBytesParam("Data"), plate.Data.Serialize());
  // The saved JPEG keeps the picture's size and its quadrant layout.
  const test::DecodedJPEG jpeg = test::DecodeJPEG(block.ReadBytesParam("JPEGData"));
  EXPECT_EQ(jpeg.width, 32);
  EXPECT_EQ(jpeg.height, 16);
  EXPECT_TRUE(jpeg.ShowsQuadrants());
}

// Each case pairs a picture with a function that gives the colour expected at a point. Grey
// expands to equal red, green and blue.
TEST(LPRLicensePlateDataTest, PicturesOfEitherDepthAndOrderReloadAs24BitBottomUp) {
  struct Case {
    const char* name;
    TFastDIB picture;
    std::function<test::Colour(int, int)> expected;
  };
  Case cases[] = {
      {"8-bit bottom-up", test::GreyQuadrantPicture(320, 240),
       [](int x, int y) {
         const uint8_t g = test::QuadrantGrey(x, y, 320, 240);
         return test::Colour{g, g, g};
       }},
      {"24-bit top-down", test::QuadrantPicture(320, -240),
       [](int x, int y) { return QuadrantColour(x, y, 320, 240); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLPRLicensePlateData sent = SamplePlate(std::move(c.picture));
    TLPRLicensePlateData back;
    ASSERT_TRUE(back.Deserialize(sent.Serialize()));
    EXPECT_EQ(back.DateTime, sent.DateTime);
    EXPECT_EQ(back.LicensePlate, "ABC1D23");
    EXPECT_EQ(back.Data, sent.Data);
    ASSERT_EQ(back.Picture.BitCount(), 24);
    ASSERT_EQ(back.Picture.Width(), 320);
    ASSERT_EQ(back.Picture.Height(), 240);
    // One point in the middle of each quadrant of the 320x240 picture is sampled. The tolerance of
    // 24 absorbs JPEG loss.
    for (int y : {60, 180}) {
      for (int x : {80, 240}) {
        EXPECT_TRUE(test::Near(test::PixelAt(back.Picture, x, y), c.expected(x, y), 24)) << x << "," << y;
      }
    }
  }
}

// A one-channel JPEG still loads into a 24-bit bitmap.
TEST(LPRLicensePlateDataTest, GreyscaleJPEGLoadsAs24Bit) {
  TLPRLicensePlateData plate;
  ASSERT_TRUE(plate.Deserialize(PlateBlock(ToBytes(test::EncodeJPEG(test::GreyQuadrantPicture(64, 48))))));
  ASSERT_EQ(plate.Picture.BitCount(), 24);
  const test::Colour c = test::PixelAt(plate.Picture, 48, 36);
  EXPECT_TRUE(test::Near(c, {240, 240, 240}, 8));
  // JPEGData encodes the loaded 24-bit picture again, and the same point is checked in that
  // output.
  const test::DecodedJPEG out = test::DecodeJPEG(plate.JPEGData());
  ASSERT_EQ(out.width, 64);
  ASSERT_EQ(out.height, 48);
  EXPECT_TRUE(test::Near(out.At(48, 36), {240, 240, 240}, 8));
}

// plateTextRead marks the cases where LicensePlate was read before the failing key. Keys are
// therefore read in the order DateTime, JPEGData, LicensePlate, Data, and reading stops at the
// first missing or mistyped key.
TEST(LPRLicensePlateDataTest, EachKeyIsRequiredWithItsType) {
  const TBytes jpeg = ToBytes(test::EncodeJPEG(test::QuadrantPicture(16, 16)));
  const TBytes data = TLPRCustomLicensePlateData{}.Serialize();
  struct Case {
    const char* name;
    TBytes block;
    bool plateTextRead;
  };
  const Case cases[] = {
      {"no DateTime", WireBlock().Bytes("JPEGData", jpeg).String("LicensePlate", "P").Bytes("Data", data).Build(),
       false},
      {"DateTime as Double",
       WireBlock().Double("DateTime", 1).Bytes("JPEGData", jpeg).String("LicensePlate", "P").Bytes("Data", data).Build(),
       false},
      {"no JPEGData", WireBlock().DateTime("DateTime", 1).String("LicensePlate", "P").Bytes("Data", data).Build(), false},
      {"JPEGData as String",
       WireBlock().DateTime("DateTime", 1).String("JPEGData", "x").String("LicensePlate", "P").Bytes("Data", data).Build(),
       false},
      {"no LicensePlate", WireBlock().DateTime("DateTime", 1).Bytes("JPEGData", jpeg).Bytes("Data", data).Build(), false},
      {"no Data", WireBlock().DateTime("DateTime", 1).Bytes("JPEGData", jpeg).String("LicensePlate", "P").Build(), true},
      {"Data as Integer",
       WireBlock().DateTime("DateTime", 1).Bytes("JPEGData", jpeg).String("LicensePlate", "P").Integer("Data", 0).Build(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLPRLicensePlateData plate = SamplePlate(test::QuadrantPicture(8, 8));
    EXPECT_FALSE(plate.Deserialize(c.block));
    EXPECT_EQ(plate.LicensePlate, c.plateTextRead ? "P" : "ABC1D23");
    EXPECT_EQ(plate.Data.Speed, 40);  // the recognition is not reached
    // The picture stays 8 wide even in cases whose JPEGData is valid, so decoding comes only after
    // all four keys have been read.
    EXPECT_EQ(plate.Picture.Width(), 8);
  }
}

// Here every key is present and correctly typed, and only the JPEG is unusable. DateTime,
// LicensePlate and Data therefore come from the block.
TEST(LPRLicensePlateDataTest, UnusableJPEGFailsWithTheOtherFieldsSet) {
  const std::vector<uint8_t> good = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  const TBytes cut = ToBytes(test::CutInsideScan(good, 0.5));
  const TBytes cmyk = CMYKJPEG(16, 16);
  // These guards make sure the helpers produced a shorter, cut JPEG and a non-empty CMYK one;
  // otherwise the cases would not test what their names say.
  ASSERT_LT(cut.size(), good.size());
  ASSERT_FALSE(cmyk.empty());
  const std::pair<const char*, TBytes> cases[] = {
      {"empty", {}},
      {"garbage", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"cut inside its data", cut},
      {"CMYK", cmyk},
  };
  for (const auto& [name, jpeg] : cases) {
    SCOPED_TRACE(name);
    TLPRLicensePlateData plate = SamplePlate(test::QuadrantPicture(8, 8));
    EXPECT_FALSE(plate.Deserialize(PlateBlock(jpeg)));
    EXPECT_EQ(plate.DateTime, TDateTime(45000.25));
    EXPECT_EQ(plate.LicensePlate, "P");
    EXPECT_EQ(plate.Data.LicensePlate, "inner");
    EXPECT_EQ(plate.Picture.Width(), 8);  // the picture is replaced only by a whole decode
    EXPECT_EQ(test::PixelAt(plate.Picture, 0, 0), test::kRed);
  }
}

// WithFrameSize rewrites only the header's dimensions. At 3 bytes per pixel, 60000x60000 would
// need about 10.8 GB and 16000x16000 about 768 MB. The largest pixel block requested must stay
// under 1 MiB.
TEST(LPRLicensePlateDataTest, OversizedHeaderFailsBeforeAnyLargeAllocation) {
  const std::vector<uint8_t> good = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  for (auto [w, h] : {std::pair{60000, 60000}, {16000, 16000}}) {
    // Width and height are equal in both cases, so tracing w is enough.
    SCOPED_TRACE(w);
    LargestPixelBlock largest;
    TLPRLicensePlateData plate;
    EXPECT_FALSE(plate.Deserialize(PlateBlock(ToBytes(test::WithFrameSize(good, uint16_t(w), uint16_t(h))))));
    EXPECT_LT(largest.Bytes(), size_t{1} << 20);
    EXPECT_TRUE(plate.Picture.IsEmpty());
  }
}

// A fresh object saves an empty JPEGData. Loading that block fails because an empty JPEG is
// unusable.
TEST(LPRLicensePlateDataTest, FreshObjectSavesNoPictureAndDoesNotLoadItBack) {
  const TLPRLicensePlateData fresh;
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(fresh.Serialize()));
  EXPECT_TRUE(block.ReadBytesParam("JPEGData").empty());
  TLPRLicensePlateData back;
  EXPECT_FALSE(back.Deserialize(fresh.Serialize()));
  EXPECT_EQ(back.Data.LicensePlate, "-");
}

// The 40x20 picture is top-down. Assigning from itself must not drop the picture before copying
// it.
TEST(LPRLicensePlateDataTest, AssignCopiesEverythingAndKeepsItsOwnPictureWhenFromItself) {
  TLPRLicensePlateData plate = SamplePlate(test::QuadrantPicture(40, -20));
  plate.Assign(plate);
  ASSERT_EQ(plate.Picture.Width(), 40);
  EXPECT_EQ(test::PixelAt(plate.Picture, 30, 15), test::kWhite);

  const TLPRLicensePlateData copy(plate);
  EXPECT_EQ(copy.DateTime, plate.DateTime);
  EXPECT_EQ(copy.LicensePlate, plate.LicensePlate);
  EXPECT_EQ(copy.Data, plate.Data);
  // Unlike a save and load, a copy keeps the negative height and the 24-bit depth as they were.
  EXPECT_EQ(copy.Picture.Height(), -20);
  EXPECT_EQ(copy.Picture.BitCount(), 24);
  EXPECT_EQ(test::PixelAt(copy.Picture, 30, 15), test::kWhite);
  EXPECT_EQ(test::PixelAt(copy.Picture, 5, 5), test::kRed);
}

}  // namespace
}  // namespace ostravix

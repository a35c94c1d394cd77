/*
 * Checks how events turn a frame into a JPEG. FaceDetection's CutOut copies a rectangle of the
 * frame: parts outside the frame stay black, and rectangles without area are refused. The
 * abandoned and removed object events encode the whole frame. WherePicture frames let each cut-out
 * pixel be traced back to its frame position. Positive and negative heights are both run to cover
 * the two row orders.
 */
#include <gtest/gtest.h>

#include <climits>

#include "server/results/analytics_events.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

using test::DecodeJPEG;
using test::DecodedJPEG;

// A 320 x 240 frame whose every pixel says where it is: blue the column's low byte, green
// the row from the top, red 0x80 plus the column's high bits (so no frame pixel is black).
TFastDIB WherePicture(int height) {
  TFastDIB frame(320, height, 24);
  for (int y = 0; y < frame.AbsHeight(); ++y) {
    uint8_t* row = frame.PictureRow(y);
    for (int x = 0; x < frame.Width(); ++x) {
      // Bytes are blue, green, red per pixel. For x = 300 (0x12C), blue is 0x2C and red is 0x81,
      // and WhereAt gives ((0x81 & 0x7F) << 8) | 0x2C = 300.
      row[3 * x] = static_cast<uint8_t>(x & 0xFF);
      // The row fits in a byte because the frames used here are at most 240 rows tall.
      row[3 * x + 1] = static_cast<uint8_t>(y);
      row[3 * x + 2] = static_cast<uint8_t>(0x80 | (x >> 8));
    }
  }
  return frame;
}

// The frame position a pixel of WherePicture holds; (-1, -1) for black.
struct Where {
  int x, y;
  bool operator==(const Where&) const = default;
};
Where WhereAt(const TFastDIB& bmp, int x, int y) {
  const uint8_t* p = bmp.PictureRow(y) + 3 * x;
  // Red 0 can only be fill, because every frame pixel has red of at least 0x80.
  if (p[2] == 0) return {-1, -1};
  return {((p[2] & 0x7F) << 8) | p[0], p[1]};
}

TEST(FaceCutOut, HoldsTheRectangleOfTheFrameInTheFramesRowOrder) {
  for (int height : {240, -240}) {
    SCOPED_TRACE(height);
    const TFastDIB frame = WherePicture(height);
    TFastDIB cut;
    // Rectangle {10, 20, 110, 140} gives 100 x 120, and cut pixel (x, y) is frame pixel (10 + x,
    // 20 + y). The cut keeps the frame's sign of height, so -240 gives -120.
    ASSERT_TRUE(TAnalyticsEventFaceDetection::CutOut(frame, {10, 20, 110, 140}, cut));
    EXPECT_EQ(cut.Width(), 100);
    EXPECT_EQ(cut.Height(), height > 0 ? 120 : -120);
    EXPECT_EQ(cut.BitCount(), 24);
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(WhereAt(cut, x, y), (Where{10 + x, 20 + y})) << x << "," << y;
      }
    }
  }
}

TEST(FaceCutOut, PartsOutsideTheFrameStayBlack) {
  const TFastDIB frame = WherePicture(240);
  TFastDIB cut;
  // Rectangle {-50, 200, 50, 300} is 100 x 100. Cut columns 0 to 49 lie at frame x < 0, so they
  // are black, and column 50 is frame x 0. Cut rows 0 to 39 are frame rows 200 to 239, and row 40
  // would be frame row 240, outside the frame.
  ASSERT_TRUE(TAnalyticsEventFaceDetection::CutOut(frame, {-50, 200, 50, 300}, cut));
  EXPECT_EQ(cut.Width(), 100);
  EXPECT_EQ(cut.Height(), 100);
  EXPECT_EQ(WhereAt(cut, 0, 0), (Where{-1, -1}));
  EXPECT_EQ(WhereAt(cut, 49, 39), (Where{-1, -1}));
  EXPECT_EQ(WhereAt(cut, 50, 0), (Where{0, 200}));
  EXPECT_EQ(WhereAt(cut, 99, 39), (Where{49, 239}));
  EXPECT_EQ(WhereAt(cut, 60, 40), (Where{-1, -1}));

  // Cut (19, 10) is frame (19 + 300, 10 - 10) = (319, 0). Column 20 maps to x 320 and row 9 maps
  // to y -1, both outside the frame.
  ASSERT_TRUE(TAnalyticsEventFaceDetection::CutOut(frame, {300, -10, 340, 10}, cut));
  EXPECT_EQ(WhereAt(cut, 19, 10), (Where{319, 0}));
  EXPECT_EQ(WhereAt(cut, 20, 10), (Where{-1, -1}));
  EXPECT_EQ(WhereAt(cut, 19, 9), (Where{-1, -1}));

  // A rectangle wholly outside the frame still succeeds, giving an all-black cut.
  ASSERT_TRUE(TAnalyticsEventFaceDetection::CutOut(frame, {1000, 1000, 1010, 1010}, cut));
  EXPECT_EQ(WhereAt(cut, 5, 5), (Where{-1, -1}));
}

TEST(FaceCutOut, RectanglesWithoutAreaMakeNone) {
  const TFastDIB frame = WherePicture(240);
  // Each rectangle has no area once right is less than or equal to left, or bottom less than or
  // equal to top. The last two have spans that no int32 difference can hold.
  const TRect rects[] = {
      {110, 140, 10, 20},                    // inverted
      {10, 140, 110, 20},                    // upside down
      {110, 20, 10, 140},                    // mirrored
      {10, 20, 10, 140},                     // no width
      {10, 20, 110, 20},                     // no height
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // beyond any bitmap
      {INT_MAX, 0, INT_MIN, 10},             // wraps in 32 bits
  };
  for (const TRect& rect : rects) {
    // The cut starts at 4 x 4, and its width being unchanged shows that a refused rectangle leaves
    // the output bitmap untouched.
    TFastDIB cut(4, 4, 24);
    EXPECT_FALSE(TAnalyticsEventFaceDetection::CutOut(frame, rect, cut)) << rect.Left << "," << rect.Top;
    EXPECT_EQ(cut.Width(), 4);
  }
}

TEST(FaceDetectionEvent, APictureOfTheCutOutUprightWhateverTheFramesOrder) {
  ASSERT_TRUE(CodecJPEGLoaded());
  for (int height : {240, -240}) {
    SCOPED_TRACE(height);
    // Centred on the frame, the cut-out shows the frame's four quadrants.
    TAnalyticsEventFaceDetection event;
    // The rectangle's centre (160, 120) is the centre of the 320 x 240 frame, and the cut is 120 x
    // 120.
    event.FRect = {100, 60, 220, 180};
    ASSERT_TRUE(event.SetBitmap(test::QuadrantPicture(320, height)));
    const DecodedJPEG decoded = DecodeJPEG(event.FJPEGData);
    EXPECT_EQ(decoded.width, 120);
    EXPECT_EQ(decoded.height, 120);
    EXPECT_TRUE(decoded.ShowsQuadrants());
  }
}

// For an inverted or empty rectangle, SetBitmap returns False and the earlier picture bytes stay
// as they were.
TEST(FaceDetectionEvent, NoCutOutLeavesThePictureAsItWas) {
  const TFastDIB frame = WherePicture(240);
  for (const TRect& rect : {TRect{110, 140, 10, 20}, TRect{10, 20, 10, 20}}) {
    TAnalyticsEventFaceDetection event;
    event.FJPEGData = {1, 2, 3};
    event.FRect = rect;
    EXPECT_FALSE(event.SetBitmap(frame));
    EXPECT_EQ(event.FJPEGData, (TBytes{1, 2, 3}));
  }
  // Half outside: a picture all the same.
  TAnalyticsEventFaceDetection event;
  // A half-outside rectangle still gives a picture, 100 wide like the cut in
  // PartsOutsideTheFrameStayBlack.
  event.FRect = {-50, 200, 50, 300};
  ASSERT_TRUE(event.SetBitmap(frame));
  EXPECT_EQ(DecodeJPEG(event.FJPEGData).width, 100);
}

TEST(FramePictureEvents, ThePictureIsTheWholeFrame) {
  ASSERT_TRUE(CodecJPEGLoaded());
  TAnalyticsEventAbandonedObject abandoned;
  ASSERT_TRUE(abandoned.SetBitmap(test::QuadrantPicture(320, 240)));
  TAnalyticsEventRemovedObject removed;
  ASSERT_TRUE(removed.SetBitmap(test::QuadrantPicture(320, -240)));
  for (const TBytes* jpeg : {&abandoned.FJPEGData, &removed.FJPEGData}) {
    const DecodedJPEG decoded = DecodeJPEG(*jpeg);
    EXPECT_EQ(decoded.width, 320);
    EXPECT_EQ(decoded.height, 240);
    EXPECT_TRUE(decoded.ShowsQuadrants());
  }

  // The picture travels in the event's block.
  auto back = CreateAnalyticsEventByType(TAnalyticsEventAbandonedObject::EventType());
  ASSERT_TRUE(back->Deserialize(abandoned.Serialize()));
  const DecodedJPEG decoded = DecodeJPEG(static_cast<TAnalyticsEventAbandonedObject&>(*back).FJPEGData);
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.height, 240);
}

TEST(FramePictureEvents, WithoutTheJPEGLibraryTheEventTravelsWithoutAPicture) {
  // Within this scope, SetBitmap finds no JPEG codec, as the expectations below show.
  test::ScopedBinding absent(CodecJPEGLibrary());
  TAnalyticsEventAbandonedObject event;
  event.ID = 3;
  event.FRect = {1, 2, 3, 4};
  EXPECT_FALSE(event.SetBitmap(test::QuadrantPicture(320, 240)));
  EXPECT_TRUE(event.FJPEGData.empty());

  TCommParams block;
  ASSERT_TRUE(block.Deserialize(event.Serialize()));
  TCommParams metadata;
  ASSERT_TRUE(metadata.Deserialize(block.ReadBytesParam("Metadata")));
  // The JPEGData entry is still written, holding empty bytes.
  ASSERT_TRUE(metadata.ParamExists("JPEGData"));
  EXPECT_TRUE(metadata.ReadBytesParam("JPEGData").empty());

  TAnalyticsEventFaceDetection face;
  face.FJPEGData = {7};
  face.FRect = {0, 0, 10, 10};
  EXPECT_FALSE(face.SetBitmap(test::QuadrantPicture(320, 240)));
  // Face detection keeps its earlier picture when no JPEG can be made, unlike the frame events,
  // which are left empty.
  EXPECT_EQ(face.FJPEGData, TBytes{7});
}

}  // namespace
}  // namespace ostravix

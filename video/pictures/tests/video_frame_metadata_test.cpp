/*
 * Checks ParseVideoFrameMetadata and TVideoFrameMetadataList against blocks built byte by byte.
 * Block and WithJpegBehind assemble the frames, and a table of ParseCase rows drives one
 * parameterised test that compares the answered size and the item types in order. Separate tests
 * cover a null list, a block at both 16-bit limits, index bounds, reuse of cleared items, and
 * ASCII handling of dewarp text when it is loaded and when it is saved.
 */
#include "video/pictures/video_frame_metadata.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostravix {
namespace {

using Bytes = std::vector<uint8_t>;

// A block header with the magic, the item count and the payload length.
Bytes Block(uint16_t count, uint16_t payloadLength, const Bytes& payload) {
  // Count and length are written high byte first, e.g. 21845 (0x5555) as 0x55, 0x55. The payload
  // is appended as given, so a row can make payloadLength disagree with the payload's real size.
  Bytes b = {0xD5, 0xFF, 0x5A, 0xDA, uint8_t(count >> 8), uint8_t(count), uint8_t(payloadLength >> 8),
             uint8_t(payloadLength)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// Rows using this still expect 8 + payload length, so the answer does not depend on the bytes
// behind the block.
Bytes WithJpegBehind(Bytes b) {
  b.insert(b.end(), {0xFF, 0xD8, 0xFF, 0xE0});
  return b;
}

// result is the expected answer and items the expected types in list order; every row answering 0
// or -1 expects no items.
struct ParseCase {
  const char* name;
  Bytes frame;
  int32_t result;
  std::vector<TVideoFrameMetadataType> items;
};

class ParseVideoFrameMetadataTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseVideoFrameMetadataTest, AnswersTheBlockSizeAndFillsTheList) {
  const ParseCase& c = GetParam();
  TVideoFrameMetadataList list;
  list.CreateMetadata(fmFrameInterlace);  // left from an earlier frame: always cleared
  EXPECT_EQ(ParseVideoFrameMetadata(c.frame.data(), int32_t(c.frame.size()), &list), c.result);
  // ASSERT ends the test on a count mismatch, so the loop never asks Items for an index the list
  // lacks.
  ASSERT_EQ(list.Count(), int32_t(c.items.size()));
  for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(list.Items(int32_t(i))->GetMetadataType(), c.items[i]);
}

// TwoItemsInOrder reads 4 + 3 bytes and answers 8 + 7 = 15. CountLargerThanTheItems fails because
// the second item finds none of its 3 header bytes left. PayloadLongerThanTheFrame answers 0
// because 100 exceeds the 42 bytes behind the header.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ParseVideoFrameMetadataTest,
    testing::Values(
        ParseCase{"EmptyBlockOfEightBytes", Block(0, 0, {}), 8, {}},
        ParseCase{"OneInterlaceItem", WithJpegBehind(Block(1, 3, {0x01, 0x00, 0x00})), 11, {fmFrameInterlace}},
        ParseCase{"InterlaceItemDataIsIgnored", Block(1, 5, {0x01, 0x00, 0x02, 0xAA, 0xBB}), 13, {fmFrameInterlace}},
        ParseCase{"DewarpInfoItem", Block(1, 6, {0x02, 0x00, 0x03, 'a', 'b', 'c'}), 14, {fmPelcoOpteraDewarpInfo}},
        ParseCase{"TwoItemsInOrder", Block(2, 7, {0x02, 0x00, 0x01, 'x', 0x01, 0x00, 0x00}), 15,
                  {fmPelcoOpteraDewarpInfo, fmFrameInterlace}},
        ParseCase{"PayloadBehindTheLastItemIsSkipped", Block(1, 6, {0x01, 0x00, 0x00, 9, 9, 9}), 14,
                  {fmFrameInterlace}},
        ParseCase{"UnknownItemType", WithJpegBehind(Block(1, 3, {0x03, 0x00, 0x00})), -1, {}},
        ParseCase{"ItemTypeZero", Block(1, 3, {0x00, 0x00, 0x00}), -1, {}},
        ParseCase{"CountLargerThanTheItems", Block(2, 3, {0x01, 0x00, 0x00}), -1, {}},
        ParseCase{"ItemDataPastThePayload", Block(1, 4, {0x02, 0x00, 0x05, 'a'}), -1, {}},
        ParseCase{"GoodItemThenBadItem", Block(2, 6, {0x01, 0x00, 0x00, 0x07, 0x00, 0x00}), -1, {}},
        ParseCase{"PayloadLongerThanTheFrame", Block(1, 100, Bytes(42, 0)), 0, {}},
        ParseCase{"BadMagic", Bytes{0xD5, 0xFF, 0x5A, 0xDB, 0, 0, 0, 0}, -1, {}},
        ParseCase{"JpegWithoutBlock", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}, -1, {}},
        ParseCase{"SevenBytes", Bytes{0xD5, 0xFF, 0x5A, 0xDA, 0, 0, 0}, 0, {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The null list is checked first, so even a valid empty block answers 0.
TEST(ParseVideoFrameMetadata, NullListAnswersZero) {
  const Bytes frame = Block(0, 0, {});
  EXPECT_EQ(ParseVideoFrameMetadata(frame.data(), int32_t(frame.size()), nullptr), 0);
}

TEST(ParseVideoFrameMetadata, BlockOfTheLargestSizeIsRead) {
  // 21845 interlace items fill a payload of 65535 bytes exactly.
  Bytes payload;
  for (int i = 0; i < 21845; ++i) payload.insert(payload.end(), {0x01, 0x00, 0x00});
  const Bytes frame = Block(21845, 65535, payload);
  TVideoFrameMetadataList list;
  // 65535 fills both length bytes and 21845 × 3 uses every payload byte, so all items load and the
  // answer is 65543.
  EXPECT_EQ(ParseVideoFrameMetadata(frame.data(), int32_t(frame.size()), &list), 8 + 65535);
  EXPECT_EQ(list.Count(), 21845);
}

TEST(TVideoFrameMetadataList, ItemsOutsideTheListAreNull) {
  TVideoFrameMetadataList list;
  EXPECT_EQ(list.Items(0), nullptr);
  TVideoFrameMetadata* item = list.CreateMetadata(fmFrameInterlace);
  EXPECT_EQ(list.Items(0), item);
  EXPECT_EQ(list.Items(-1), nullptr);
  EXPECT_EQ(list.Items(1), nullptr);
  // fmNone and the unnamed value 3 create nothing and leave Count at 1.
  EXPECT_EQ(list.CreateMetadata(fmNone), nullptr);
  EXPECT_EQ(list.CreateMetadata(TVideoFrameMetadataType(3)), nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST(TVideoFrameMetadataList, LoadOfNoItemsIsTrueAndEmpty) {
  TVideoFrameMetadataList list;
  list.CreateMetadata(fmFrameInterlace);
  // Load clears before reading, so zero items succeeds without touching Data, even when Data is
  // null.
  EXPECT_TRUE(list.Load(0, nullptr, 0));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TVideoFrameMetadataList, ItemMadeAgainAfterClearStartsEmpty) {
  TVideoFrameMetadataList list;
  auto* first = static_cast<TVideoFrameMetadataPelcoOpteraDewarpInfo*>(list.CreateMetadata(fmPelcoOpteraDewarpInfo));
  first->DewarpInfo = "old frame";
  list.Clear();
  // Clear kept the first item as a spare, so this is the same object handed back; the empty text
  // shows that ResetForReuse ran.
  auto* again = static_cast<TVideoFrameMetadataPelcoOpteraDewarpInfo*>(list.CreateMetadata(fmPelcoOpteraDewarpInfo));
  EXPECT_EQ(again->GetMetadataType(), fmPelcoOpteraDewarpInfo);
  EXPECT_EQ(again->DewarpInfo, "");
}

TEST(TVideoFrameMetadataPelcoOpteraDewarpInfo, DataIsAsciiText) {
  TVideoFrameMetadataList list;
  // The item length 12 counts bytes: ten ASCII characters plus the two bytes of a UTF-8 e-acute,
  // giving a payload of 3 + 12.
  const Bytes frame = Block(1, 3 + 12, {0x02, 0x00, 12, 'P', 'T', 'Z', '=', '1', ';', 'R', '=', '9', '0', 0xC3, 0xA9});
  ASSERT_EQ(ParseVideoFrameMetadata(frame.data(), int32_t(frame.size()), &list), 8 + 15);
  auto* item = dynamic_cast<TVideoFrameMetadataPelcoOpteraDewarpInfo*>(list.Items(0));
  ASSERT_NE(item, nullptr);
  // Bytes outside ASCII become '?', as an ASCII decoder gives them.
  EXPECT_EQ(item->DewarpInfo, "PTZ=1;R=90??");
  // Loading already replaced both non-ASCII bytes, so saving returns the text unchanged.
  const TBytes saved = item->SaveToData();
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "PTZ=1;R=90??");
}

TEST(TVideoFrameMetadataPelcoOpteraDewarpInfo, SavesOneQuestionMarkPerCharacterOutsideAscii) {
  TVideoFrameMetadataPelcoOpteraDewarpInfo item;
  item.DewarpInfo = "a\xC3\xA9" "b\xE2\x82\xAC";  // a, e-acute, b, euro sign
  const TBytes saved = item.SaveToData();
  // Saving turns only lead bytes (0xC0 and up) into '?' and drops continuation bytes, so C3 A9 and
  // E2 82 AC give one '?' each. Loading differs: it gives one '?' per byte.
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "a?b?");
}

}  // namespace
}  // namespace ostravix

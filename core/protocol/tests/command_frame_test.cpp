/*
 * Tests the command frame codec, which encodes a command name with an optional parameter block and
 * decodes or cuts frames from a byte stream. A frame is a four-byte magic, a four-byte length
 * field, version 1, a name length N, N name bytes, a four-byte block length L and the block. Its
 * size comes from N and L alone; the length field only sets how many bytes must be in before the
 * frame is used. Decoding answers the bytes used, 0 while more must arrive, or -1 for data that is
 * not a frame, breaks the maximum size or holds a block that does not parse; CutCommandFrame
 * answers the same without reading the block, and borrowed decoding leaves payloads pointing into
 * the input.
 */
#include "core/protocol/command_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"

namespace ostravix {
namespace {

// The serialized block with no parameters.
const TBytes kEmptyBlock = {1, 0, 0, 0, 0};

// Takes a by value so it can be extended and returned.
TBytes Concat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Decoded {
  // Bytes used, 0 when more data must arrive, -1 when refused.
  int64_t result;
  String command;
  // How many parameters the block holds after decoding.
  int params;
};

Decoded DecodeAll(const TBytes& data, size_t maxFrameSize = kDefaultMaxCommandFrameSize) {
  // The name starts as "untouched" and the block holds a stale parameter, so each test can see
  // that the name changes only when a frame is used and that no stale parameter survives any call.
  Decoded d{0, "untouched", 0};
  TCommParams params;
  params.CreateIntegerParam("stale", 1);
  d.result = DecodeCommandFrame(data.data(), data.size(), d.command, params, maxFrameSize);
  d.params = params.GetCount();
  return d;
}

// What CutCommandFrame answers for data, and the name it gives ("untouched" when none).
Decoded CutAll(const TBytes& data, size_t maxFrameSize = kDefaultMaxCommandFrameSize) {
  Decoded d{0, "untouched", 0};
  d.result = CutCommandFrame(data.data(), data.size(), d.command, maxFrameSize);
  return d;
}

TEST(CommandFrame, ExactFrames) {
  // Magic, then a length field of 8 covering the 8 bytes after it: version 1, N = 2, "TX" and L =
  // 0; 16 bytes in all.
  const TBytes bare = {0xD1, 0x51, 0xF0, 0x27, 0, 0, 0, 8, 1, 2, 'T', 'X', 0, 0, 0, 0};
  EXPECT_EQ(EncodeCommandFrame("TX", nullptr), bare);

  TCommParams empty;
  // With the empty block L is 5, so the length field grows to 8 + 5 = 13 and the frame to 21
  // bytes.
  const TBytes withEmptyBlock = {0xD1, 0x51, 0xF0, 0x27, 0, 0, 0, 13, 1, 2, 'T', 'X', 0, 0, 0, 5, 1, 0, 0, 0, 0};
  EXPECT_EQ(EncodeCommandFrame("TX", &empty), withEmptyBlock);

  TCommCommandOK ok(true);
  // The name is 14 bytes and the block 17, so the frame is 4 + 4 + 1 + 1 + 14 + 4 + 17 = 45 bytes
  // and the length field is 45 - 8 = 37.
  const TBytes okFrame = {
      0xD1, 0x51, 0xF0, 0x27, 0, 0, 0, 37, 1, 14,
      'T', 'C', 'o', 'm', 'm', 'C', 'o', 'm', 'm', 'a', 'n', 'd', 'O', 'K',
      0, 0, 0, 17,
      1, 1, 0, 0, 0, 2, 'O', 'K', 8, 4, 0, 0, 0, 'T', 'r', 'u', 'e',
  };
  ASSERT_EQ(okFrame.size(), 45u);
  EXPECT_EQ(EncodeCommandFrame(ok), okFrame);

  for (const TBytes* frame : {&bare, &withEmptyBlock}) {
    const Decoded d = DecodeAll(*frame);
    EXPECT_EQ(d.result, static_cast<int64_t>(frame->size()));
    EXPECT_EQ(d.command, "TX");
    EXPECT_EQ(d.params, 0);
  }
  String command;
  TCommParams params;
  ASSERT_EQ(DecodeCommandFrame(okFrame.data(), okFrame.size(), command, params), 45);
  EXPECT_EQ(command, "TCommCommandOK");
  TCommCommandOK back;
  ASSERT_TRUE(back.LoadParams(params));
  EXPECT_TRUE(back.OK);
}

TEST(CommandFrame, WrittenInPlaceAsEncoded) {
  TCommParams params;
  params.CreateBytesParam("FrameData", TBytes(1000, 0x5A));
  // CommandFrameSize gives the exact size, so the buffer holds three guard bytes and then room for
  // the frame and nothing more.
  const size_t size = CommandFrameSize("TCommCommandTestFrame", &params);
  TBytes buffer(size + 3, 0xEE);
  WriteCommandFrame(buffer.data() + 3, "TCommCommandTestFrame", &params);
  EXPECT_EQ(TBytes(buffer.begin() + 3, buffer.end()), EncodeCommandFrame("TCommCommandTestFrame", &params));
  // The guard byte before the frame keeps its 0xEE, so writing starts exactly at the pointer
  // given.
  EXPECT_EQ(buffer[0], 0xEE);
}

TEST(CommandFrame, LongNameIsCutTo255Bytes) {
  const std::string name(300, 'N');
  const TBytes frame = EncodeCommandFrame(name, nullptr);
  // N is a single byte, so the name is cut to 255 bytes: 255 plus the 14 other head and
  // block-length bytes gives 269.
  ASSERT_EQ(frame.size(), 255u + 14u);
  EXPECT_EQ(frame[9], 255);
  const Decoded d = DecodeAll(frame);
  EXPECT_EQ(d.result, 269);
  EXPECT_EQ(d.command, std::string(255, 'N'));
}

TEST(CommandFrame, NameTravelsAsEightBitText) {
  const TBytes frame = EncodeCommandFrame("Aç", nullptr);
  // The name travels one byte per character: N is 2 for "Aç", and the ç is the single byte at
  // offset 11.
  EXPECT_EQ(frame[9], 2);
  EXPECT_EQ(frame[11], 0xE7);
  EXPECT_EQ(DecodeAll(frame).command, "Aç");
}

TEST(CommandFrame, EveryProperPrefixNeedsMore) {
  TCommParams block;
  block.CreateStringParam("Name", "cam");
  block.CreateBytesParam("Data", TBytes{1, 2, 3});
  TCommParams empty;
  for (const TBytes& frame : {EncodeCommandFrame("TX", nullptr), EncodeCommandFrame("TX", &empty),
                              EncodeCommandFrame("TCommCommandTest", &block)}) {
    // Every length from zero up to one byte short must answer 0 and leave the name and block as
    // they were; only the whole frame is used.
    for (size_t n = 0; n < frame.size(); ++n) {
      const Decoded d = DecodeAll(TBytes(frame.begin(), frame.begin() + n));
      ASSERT_EQ(d.result, 0) << "prefix of " << n << " bytes";
      EXPECT_EQ(d.params, 0);
      EXPECT_EQ(d.command, "untouched");
      const Decoded cut = CutAll(TBytes(frame.begin(), frame.begin() + n));
      ASSERT_EQ(cut.result, 0) << "prefix of " << n << " bytes, cut";
      EXPECT_EQ(cut.command, "untouched");
    }
    EXPECT_EQ(DecodeAll(frame).result, static_cast<int64_t>(frame.size()));
    EXPECT_EQ(CutAll(frame).result, static_cast<int64_t>(frame.size()));
  }
}

TEST(CommandFrame, DecodeResults) {
  TCommParams empty;
  const TBytes frame = EncodeCommandFrame("TX", &empty);  // 21 bytes
  // Copies the 21-byte frame and overwrites bytes from offset at: 0 is the magic, 4 the length
  // field, 8 the version and 16 the block's first byte.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    TBytes f = frame;
    std::copy(bytes.begin(), bytes.end(), f.begin() + at);
    return f;
  };
  // Count 2 with one entry.
  const TBytes shortBlock = {1, 2, 0, 0, 0, 1, 'V', 1, 4, 0, 0, 0, 5, 0, 0, 0};
  // A 16-byte head whose length field of 24 covers the eight bytes after it plus the 16-byte short
  // block, 32 bytes in all.
  TBytes badBlock = {0xD1, 0x51, 0xF0, 0x27, 0, 0, 0, 24, 1, 2, 'T', 'X', 0, 0, 0, 16};
  badBlock = Concat(badBlock, shortBlock);

  struct Case {
    const char* name;
    TBytes data;
    int64_t result;
    int64_t cut = result;  // CutCommandFrame's answer: the block is not read
  };
  // Decode and cut part only for the two bad blocks, where cut still answers the frame's size, 32
  // and 21, since it never parses the block; bytes after a frame, whether part of a second frame
  // or all of one, are left for the next call, so 21 are used.
  const Case cases[] = {
      {"9 bytes", TBytes(frame.begin(), frame.begin() + 9), 0},
      {"10 bytes with a wrong magic", {0xD1, 0x51, 0xF0, 0x28, 0, 0, 0, 8, 1, 0}, -1},
      {"wrong magic in a whole frame", patched(0, {0x27}), -1},
      {"version 2", patched(8, {2}), -1},
      {"version 0", patched(8, {0}), -1},
      {"block that does not parse", badBlock, -1, 32},
      {"block that is not a block", patched(16, {2}), -1, 21},
      {"frame followed by part of the next", Concat(frame, TBytes(frame.begin(), frame.begin() + 12)), 21},
      {"frame followed by a whole second one", Concat(frame, frame), 21},
      {"length field 10 more than needed", patched(4, {0, 0, 0, 23}), 0},
      {"length field 10 more, with the 10 bytes", Concat(patched(4, {0, 0, 0, 23}), TBytes(10, 0)), 21},
      {"length field smaller than needed", patched(4, {0, 0, 0, 0}), 21},
  };
  // For the length-field cases: a field of 23 means 8 + 23 = 31 bytes must be in, so 21 bytes
  // wait, but once 31 are in only the 21 that N and L give are used; a field of 0 is smaller than
  // needed and the 21 bytes are still used.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = DecodeAll(c.data);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.params, 0);  // cleared whatever the result
    EXPECT_EQ(d.command, c.result > 0 ? "TX" : "untouched");
    const Decoded cut = CutAll(c.data);
    EXPECT_EQ(cut.result, c.cut);
    EXPECT_EQ(cut.command, c.cut > 0 ? "TX" : "untouched");
  }
}

TEST(CommandFrame, LengthsAboveTheMaximumAreRefusedAtOnce) {
  struct Case {
    const char* name;
    TBytes data;
    size_t maxFrameSize;
    int64_t result;
  };
  const TBytes head = {0xD1, 0x51, 0xF0, 0x27};
  // A frame ends 8 bytes past the length field's count, so a field of 0x03FFFFF8 ends it at 64 MiB
  // and only waits, while 0x04000000 goes past and is refused with just six bytes in; L is judged
  // the same way, so with a maximum of 116 an L of 100 gives 16 + 100 = 116 and waits, while 101
  // gives 117 and is refused.
  const Case cases[] = {
      {"length field near 4 GB", Concat(head, {0xFF, 0xFF, 0xFF, 0xF0, 1, 2}), kDefaultMaxCommandFrameSize, -1},
      {"length field just above 64 MiB", Concat(head, {0x04, 0x00, 0x00, 0x00, 1, 2}), kDefaultMaxCommandFrameSize, -1},
      {"length field at 64 MiB waits", Concat(head, {0x03, 0xFF, 0xFF, 0xF8, 1, 2}), kDefaultMaxCommandFrameSize, 0},
      {"small length field, block length near 4 GB",
       Concat(head, {0, 0, 0, 8, 1, 2, 'T', 'X', 0xFF, 0xFF, 0xFF, 0xFA}), kDefaultMaxCommandFrameSize, -1},
      {"small length field, block length at the maximum",
       Concat(head, {0, 0, 0, 8, 1, 2, 'T', 'X', 0, 0, 0, 100}), 116, 0},
      {"small length field, block length one over the maximum",
       Concat(head, {0, 0, 0, 8, 1, 2, 'T', 'X', 0, 0, 0, 101}), 116, -1},
      {"whole frame at the maximum", EncodeCommandFrame("TX", nullptr), 16, 16},
      {"whole frame one byte over the maximum", EncodeCommandFrame("TX", nullptr), 15, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeAll(c.data, c.maxFrameSize).result, c.result);
    // Cutting refuses and waits at exactly the same sizes as decoding.
    EXPECT_EQ(CutAll(c.data, c.maxFrameSize).result, c.result);
  }
}

// A frame's lengths are judged from its head, before it is whole: its size from N and L
// alone, and what must be in before it is cut from the length field too, whichever way
// the field is wrong.
TEST(CommandFrame, TheExtentIsKnownOnceTheNameAndBlockLengthAreIn) {
  struct Case {
    const char* name;
    TBytes data;
    size_t size, need;
    bool notAFrame;
  };
  const TBytes head = {0xD1, 0x51, 0xF0, 0x27};
  // Need is the larger of Size and 8 plus the length field: a field of 18 over the 16-byte frame
  // gives 26, while a field of 8 under a 100-byte block gives Need = Size = 116; until both N and
  // L are in, both stay 0, and a wrong magic or version marks the data as no frame.
  const Case cases[] = {
      {"nothing", {}, 0, 0, false},
      {"length field without version and N", Concat(head, {0, 0, 0, 8}), 0, 0, false},
      {"head without the name", Concat(head, {0, 0, 0, 8, 1, 2}), 0, 0, false},
      {"name without the block length", Concat(head, {0, 0, 0, 8, 1, 2, 'T', 'X', 0, 0}), 0, 0, false},
      {"bare frame", EncodeCommandFrame("TX", nullptr), 16, 16, false},
      {"field 10 over", Concat(head, {0, 0, 0, 18, 1, 2, 'T', 'X', 0, 0, 0, 0}), 16, 26, false},
      {"field under a 100-byte block", Concat(head, {0, 0, 0, 8, 1, 2, 'T', 'X', 0, 0, 0, 100}), 116, 116, false},
      {"field at the top", Concat(head, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 'T', 'X', 0, 0, 0, 0}), 16,
       0xFFFFFFFFull + 8, false},
      {"block length at the top", Concat(head, {0, 0, 0, 8, 1, 2, 'T', 'X', 0xFF, 0xFF, 0xFF, 0xFF}),
       0xFFFFFFFFull + 16, 0xFFFFFFFFull + 16, false},
      {"wrong magic", {0xD1, 0x51, 0xF0, 0x28, 0, 0, 0, 8, 1, 2}, 0, 0, true},
      {"wrong version", Concat(head, {0, 0, 0, 8, 2, 2}), 0, 0, true},
  };
  // The top cases expect values above 0xFFFFFFFF, so Size and Need must not wrap in 32 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCommandFrameExtent extent = CommandFrameExtent(c.data.data(), c.data.size());
    EXPECT_EQ(extent.Size, c.size);
    EXPECT_EQ(extent.Need, c.need);
    EXPECT_EQ(extent.NotAFrame, c.notAFrame);
  }
}

TEST(CommandFrame, BorrowedDecodeViewsTheBuffer) {
  TCommParams block;
  block.CreateBytesParam("FrameData", TBytes{9, 8, 7});
  const TBytes frame = EncodeCommandFrame("TX", &block);
  // The bytes parameter is the block's last, so its content is the frame's last three bytes.
  const uint8_t* payload = frame.data() + frame.size() - 3;

  String command;
  TCommParams viewed;
  ASSERT_EQ(DecodeCommandFrameBorrowed(frame.data(), frame.size(), command, viewed), int64_t(frame.size()));
  // Borrowed decoding points the parameter at the frame's own bytes.
  EXPECT_EQ(viewed.ReadBytesView("FrameData").data(), payload);

  TCommParams copied;
  ASSERT_EQ(DecodeCommandFrame(frame.data(), frame.size(), command, copied), int64_t(frame.size()));
  // Ordinary decoding copies the bytes, so the result outlives the frame.
  EXPECT_NE(copied.ReadBytesView("FrameData").data(), payload);
  EXPECT_EQ(copied.ReadBytesParam("FrameData"), (TBytes{9, 8, 7}));
}

class TCommCommandTestVideoFrame : public TCommCommand {
  QRV_OBJECT(TCommCommandTestVideoFrame, TCommCommand,
             QRV_F(Name),
             QRV_F(FrameType),
             QRV_F(FrameData));
  String Name;
  int32_t FrameType = 0;
  TPayloadBytes FrameData;
};

// Sender to receiver: the received command's payload is the receive buffer's bytes.
TEST(CommandFrame, ReceivedCommandViewsItsPayloadInTheReceiveBuffer) {
  const ScopedCommandRegistry registry;
  RegisterCommCommand<TCommCommandTestVideoFrame>();
  TCommCommandTestVideoFrame sent;
  sent.Name = "cam 1";
  sent.FrameType = 10;
  sent.FrameData = TBytes(5000, 0x42);
  // Two bytes of a following frame's magic are appended, so the decoder must stop at this frame's
  // end: used is the size minus 2.
  const TBytes receiveBuffer = Concat(EncodeCommandFrame(sent), {0xD1, 0x51});

  String name;
  TCommParams params;
  const int64_t used = DecodeCommandFrameBorrowed(receiveBuffer.data(), receiveBuffer.size(), name, params);
  ASSERT_EQ(used, static_cast<int64_t>(receiveBuffer.size() - 2));
  // The command is loaded from params, and the borrowed payload reaches FrameData uncopied, so the
  // command needs receiveBuffer to stay alive.
  auto command = CreateCommandFromName(name, params);
  ASSERT_NE(command, nullptr);
  auto& received = dynamic_cast<TCommCommandTestVideoFrame&>(*command);
  EXPECT_EQ(received.Name, "cam 1");
  EXPECT_EQ(received.FrameType, 10);
  EXPECT_EQ(received.FrameData, sent.FrameData);
  EXPECT_GE(received.FrameData.data(), receiveBuffer.data());
  EXPECT_LT(received.FrameData.data(), receiveBuffer.data() + used);
}

}  // namespace
}  // namespace ostravix

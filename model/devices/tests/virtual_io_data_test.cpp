/*
 * Checks how TVirtualIOData writes its two keys as Integers under a prefix and reads them back.
 * Absent or mistyped keys fall back to defaults, and the state is cut to its low byte.
 */
#include "model/devices/virtual_io_data.h"

#include <gtest/gtest.h>

#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Fails the calling test when the bytes are no parameter block.
TCommParams Parsed(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

TEST(VirtualIODataTest, WritesBothKeysUnderThePrefixAsIntegers) {
  const TVirtualIOData io{4, -3};
  TCommParams params;
  io.SaveParams(params, "VPT");
  EXPECT_EQ(params.ToBytes(), WireBlock().Integer("VPTDigitalPortCount", 4).Integer("VPTDigitalPortState", -3).Build());

  TVirtualIOData back;
  back.ReadParams(params, "VPT");
  EXPECT_EQ(back.DigitalPortCount, 4);
  EXPECT_EQ(back.DigitalPortState, -3);
}

TEST(VirtualIODataTest, AbsentOrMistypedKeysGiveNoPortsAndStateOne) {
  // An empty block, keys of the wrong type, and keys whose names only end in the expected ones;
  // none of them is read.
  const TBytes blocks[] = {
      WireBlock().Build(),
      WireBlock().String("DigitalPortCount", "4").Bytes("DigitalPortState", {7}).Build(),
      WireBlock().Integer("OtherDigitalPortCount", 4).Integer("OtherDigitalPortState", 7).Build(),
  };
  for (const TBytes& block : blocks) {
    TCommParams params = Parsed(block);
    // Starting at 9 and 9 shows that both fields are overwritten with the defaults.
    TVirtualIOData io{9, 9};
    io.ReadParams(params, "");
    EXPECT_EQ(io.DigitalPortCount, 0);
    EXPECT_EQ(io.DigitalPortState, 1);
  }
}

TEST(VirtualIODataTest, StateKeepsTheLowByteOfWhatItReads) {
  // 0x17F keeps 0x7F, which is 127, and 128 wraps to -128.
  const struct {
    int32_t wire;
    int8_t state;
  } cases[] = {{255, -1}, {256, 0}, {-1, -1}, {0x17F, 127}, {128, -128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    TCommParams params = Parsed(WireBlock().Integer("DigitalPortState", c.wire).Build());
    TVirtualIOData io;
    io.ReadParams(params, "");
    EXPECT_EQ(io.DigitalPortState, c.state);
  }
}

}  // namespace
}  // namespace ostravix

/*
 * Checks that the three relay commands encode to exactly the bytes written by hand, register in a
 * fixed order, and that the audio-send command copies its samples into a buffer of its own when it
 * loads. AllCommands pairs each command, built by MakeCommand, with the block that WireBlock
 * writes key by key; the registry test and the order test both use that one list. The audio tests
 * call GetParams, SaveParams and LoadParams directly through a TCommParams, covering empty
 * samples, samples that cannot be read, and incomplete blocks, and they check that a failed load
 * leaves Len at 0.
 */
#include "model/audio/relay_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Used both to fill the command and in the expected blocks, so Timestamp must come back as exactly
// this double.
constexpr double kStamp = 45000.25;
// Static storage, so the pointer stays valid for as long as any command that holds it, and tests
// can compare a command's Data pointer against it.
const uint8_t kFourSamples[] = {1, 2, 3, 4};

// The nested block expected for Info {1, 8000, 16}: three Integer keys in this order; the load
// tests also reuse it as the valid Info.
TBytes InfoBlock() {
  return WireBlock().Integer("Channels", 1).Integer("SamplesPerSecond", 8000).Integer("BitsPerSample", 16).Build();
}

// Stores the data pointer and length as given, so the command points at the caller's bytes, and
// those bytes must outlive any save of the command.
void FillAudio(TCommCommandRelaySendAudio& c, const uint8_t* data, int32_t len) {
  c.AudioData.Info = {1, 8000, 16};
  c.AudioData.Data = data;
  c.AudioData.Len = len;
  c.AudioData.Timestamp = TDateTime(kStamp);
  c.Cameras = "cam1,cam2";
}

// The byte-exact check makes key order part of the contract: SendAudio's block must list Info,
// Data, Timestamp and Cameras in that order.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandRelayOK", MakeCommand<TCommCommandRelayOK>(), WireBlock().Build()},
      {"TCommCommandRelayError", MakeCommand<TCommCommandRelayError>(),
       WireBlock().String("ErrorCode", "reLimitReached").Build()},
      {"TCommCommandRelaySendAudio",
       MakeCommand<TCommCommandRelaySendAudio>([](auto& c) { FillAudio(c, kFourSamples, 4); }),
       WireBlock()
           .Bytes("Info", InfoBlock())
           .Bytes("Data", {1, 2, 3, 4})
           .DateTime("Timestamp", kStamp)
           .String("Cameras", "cam1,cam2")
           .Build()},
  };
}

// The count of 3 matches the number of cases in AllCommands, so a case that the helper drops fails
// this test.
TEST(RelayCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 3u);
}

// Compares what RegisterRelayLibraryCommands registers, and in what order, with the order of the
// cases in AllCommands.
TEST(RelayCommandsTest, RegistersTheThreeClassesInOrder) {
  ExpectRegistersInOrder(RegisterRelayLibraryCommands, AllCommands());
}

// The error command has one String field; the OK command has none, so its layout is the empty
// string.
TEST(RelayCommandsTest, FieldListLayouts) {
  EXPECT_EQ(FieldWireLayout<TCommCommandRelayError>(), "ErrorCode:String");
  EXPECT_EQ(FieldWireLayout<TCommCommandRelayOK>(), "");
}

TEST(RelaySendAudioTest, SamplesArriveInTheCommandsOwnBuffer) {
  // Byte i holds i*7 truncated to 8 bits, for example i=40 gives 280, which is stored as 24, so a
  // shifted or truncated copy shows up.
  std::vector<uint8_t> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  TCommCommandRelaySendAudio sent;
  FillAudio(sent, samples.data(), 1000);
  TCommParams params;
  // Going through ToBytes and Deserialize gives params its own copy of the wire bytes, independent
  // of the sent command.
  ASSERT_TRUE(params.Deserialize(sent.GetParams().ToBytes()));

  TCommCommandRelaySendAudio received;
  ASSERT_TRUE(received.LoadParams(params));
  ASSERT_EQ(received.AudioData.Len, 1000);
  ASSERT_NE(received.AudioData.Data, nullptr);
  // Data must differ from both the sender's buffer and the params' view of "Data", which shows
  // that the load copied the samples rather than borrowing them.
  EXPECT_NE(received.AudioData.Data, samples.data());
  EXPECT_NE(received.AudioData.Data, params.ReadBytesView("Data").data());
  // Zeroing the sender's bytes and clearing params before reading shows that the received samples
  // depend on neither.
  samples.assign(samples.size(), 0);  // the sender's bytes may go away
  params.ClearParams();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(received.AudioData.Data[i], static_cast<uint8_t>(i * 7)) << i;
  EXPECT_EQ(received.AudioData.Info, (TPCMAudioInfo{1, 8000, 16}));
  EXPECT_EQ(received.AudioData.Timestamp.Value, kStamp);
  EXPECT_EQ(received.Cameras, "cam1,cam2");
}

TEST(RelaySendAudioTest, NoSamplesTravelAsAnEmptyData) {
  TCommCommandRelaySendAudio sent;
  FillAudio(sent, nullptr, 0);
  TCommParams params;
  ASSERT_TRUE(params.Deserialize(sent.GetParams().ToBytes()));
  EXPECT_TRUE(params.ReadBytesView("Data").empty());
  // Parameter 1 is the second key, Data, after Info: empty samples are still written, with the
  // Bytes type.
  EXPECT_EQ(params.GetParam(1).GetParamType(), ptBytes);

  TCommCommandRelaySendAudio received;
  ASSERT_TRUE(received.LoadParams(params));
  EXPECT_EQ(received.AudioData.Len, 0);
}

// Each case must make SaveParams return false without writing any key, so the params count stays
// 0.
TEST(RelaySendAudioTest, SamplesThatCannotBeReadAreNotSent) {
  struct Case {
    const char* name;
    const uint8_t* data;
    int32_t len;
  };
  for (const Case& c : {Case{"null with 1000", nullptr, 1000}, Case{"negative length", kFourSamples, -1}}) {
    SCOPED_TRACE(c.name);
    TCommCommandRelaySendAudio command;
    FillAudio(command, c.data, c.len);
    TCommParams params;
    EXPECT_FALSE(command.SaveParams(params));
    EXPECT_EQ(params.GetCount(), 0);
  }
}

// Only a complete block loads. Info must be a nested block that carries all three integers, and
// Timestamp must have the DateTime type, so a Double is rejected.
TEST(RelaySendAudioTest, EveryInfoValueAndTheTimestampAreRequired) {
  const TBytes info = InfoBlock();
  const TBytes withoutBits = WireBlock().Integer("Channels", 1).Integer("SamplesPerSecond", 8000).Build();
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
  };
  const Case cases[] = {
      {"complete", WireBlock().Bytes("Info", info).Bytes("Data", {5, 6}).DateTime("Timestamp", kStamp).Build(), true},
      {"Info without BitsPerSample",
       WireBlock().Bytes("Info", withoutBits).Bytes("Data", {5, 6}).DateTime("Timestamp", kStamp).Build(), false},
      {"no Info", WireBlock().Bytes("Data", {5, 6}).DateTime("Timestamp", kStamp).Build(), false},
      {"Info that is no block",
       WireBlock().Bytes("Info", {1, 2, 3}).Bytes("Data", {5, 6}).DateTime("Timestamp", kStamp).Build(), false},
      {"no Timestamp", WireBlock().Bytes("Info", info).Bytes("Data", {5, 6}).Build(), false},
      {"Timestamp as Double",
       WireBlock().Bytes("Info", info).Bytes("Data", {5, 6}).Double("Timestamp", kStamp).Build(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandRelaySendAudio command;
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    // Data {5, 6} gives Len 2 on success; on any failure a fresh command keeps Len 0.
    EXPECT_EQ(command.AudioData.Len, c.loads ? 2 : 0);
  }
}

// After a load that fails, the samples of an earlier load are gone, not left behind a
// pointer to the buffer that held them.
TEST(RelaySendAudioTest, AFailedLoadLeavesNoStaleSamples) {
  TCommCommandRelaySendAudio sent;
  FillAudio(sent, kFourSamples, 4);
  TCommParams good;
  ASSERT_TRUE(good.Deserialize(sent.GetParams().ToBytes()));
  TCommCommandRelaySendAudio command;
  ASSERT_TRUE(command.LoadParams(good));
  ASSERT_EQ(command.AudioData.Len, 4);

  TCommParams bad;
  // This block carries only Data (64 bytes of 9), so it has no Info or Timestamp and must fail,
  // even though Data itself is readable.
  ASSERT_TRUE(bad.Deserialize(WireBlock().Bytes("Data", TBytes(64, 9)).Build()));
  EXPECT_FALSE(command.LoadParams(bad));
  // The failed load must drop the four samples of the earlier good load, not keep them.
  EXPECT_EQ(command.AudioData.Len, 0);

  // A sender's pointer never survives a load either.
  TCommCommandRelaySendAudio reused;
  FillAudio(reused, kFourSamples, 4);
  EXPECT_FALSE(reused.LoadParams(bad));
  // Before loading, the command pointed at the sender's kFourSamples; the failed load must replace
  // that pointer and zero the length.
  EXPECT_NE(reused.AudioData.Data, kFourSamples);
  EXPECT_EQ(reused.AudioData.Len, 0);
}

}  // namespace
}  // namespace ostravix

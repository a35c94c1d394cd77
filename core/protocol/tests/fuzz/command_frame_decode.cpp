// Command frames arrive from peers: any bytes must decode to a frame, "need more" or "not a
// frame" without a fault or an allocation past the maximum frame size, and a decoded frame
// must create its command (when registered), which must encode to a frame that decodes again.
// Frames at and just past the maximum (1 MiB) are seeds the target makes itself; the fuzzing
// script raises the input length to match (command_frame_decode.options).
#include <cstdlib>

#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/payload_bytes.h"
#include "core/tests/fuzz_seeds.h"

namespace ostravix {
namespace {

QRV_ENUM(TFuzzLevel, uint8_t, flNone, flControl, flAdmin);

class TCommCommandFuzzLogin : public TCommCommandOK {
  QRV_OBJECT(TCommCommandFuzzLogin, TCommCommandOK,
             QRV_F(User),
             QRV_F(Level),
             QRV_F(Session),
             QRV_F(When));
  String User;
  TFuzzLevel Level = flNone;
  int32_t Session = 0;
  TDateTime When;
};

class TCommCommandFuzzFrame : public TCommCommand {
  QRV_OBJECT(TCommCommandFuzzFrame, TCommCommand,
             QRV_F(Name),
             QRV_F(FrameType),
             QRV_F(FrameData));
  String Name;
  int32_t FrameType = 0;
  TPayloadBytes FrameData;
};

constexpr size_t kMaxFrame = 1 << 20;

void RegisterOnce() {
  static const bool registered = [] {
    RegisterCommCommand<TCommCommandOK>();
    RegisterCommCommand<TCommCommandFuzzLogin>();
    RegisterCommCommand<TCommCommandFuzzFrame>();
    return true;
  }();
  (void)registered;
}

void CheckFrame(const uint8_t* data, size_t size) {
  String command;
  TCommParams params;
  const int64_t used = DecodeCommandFrameBorrowed(data, size, command, params, kMaxFrame);
  String copiedCommand;
  TCommParams copied;
  if (DecodeCommandFrame(data, size, copiedCommand, copied, kMaxFrame) != used) std::abort();
  if (used < 0 || used == 0) {
    if (params.GetCount() != 0) std::abort();
    return;
  }
  if (used < 14 || static_cast<size_t>(used) > size || static_cast<size_t>(used) > kMaxFrame) std::abort();
  if (copiedCommand != command) std::abort();

  // A proper prefix of a frame only ever needs more bytes.
  String ignored;
  TCommParams scratch;
  if (DecodeCommandFrame(data, static_cast<size_t>(used) - 1, ignored, scratch, kMaxFrame) != 0) std::abort();

  // The name and block as read go out again as a frame that reads back the same.
  const TBytes again = EncodeCommandFrame(command, used > 14 + int64_t(data[9]) ? &params : nullptr);
  String commandAgain;
  TCommParams paramsAgain;
  if (DecodeCommandFrame(again.data(), again.size(), commandAgain, paramsAgain) != int64_t(again.size())) std::abort();
  if (commandAgain != command || paramsAgain.GetCount() != params.GetCount()) std::abort();

  std::unique_ptr<TCommCommand> created = CreateCommandFromName(command, params);
  if (!created) return;
  const TBytes sent = EncodeCommandFrame(*created);
  if (DecodeCommandFrame(sent.data(), sent.size(), commandAgain, paramsAgain) != int64_t(sent.size())) std::abort();
  if (!SameText(commandAgain, command)) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostravix::RegisterOnce();
  ostravix::CheckFrame(data, size);
  return 0;
}

// --- frames at and past the maximum -------------------------------------------------------

namespace ostravix::testing_support {
namespace {

// A picture frame whose payload holds Picture bytes.
TBytes PictureFrame(size_t Picture) {
  TCommCommandFuzzFrame frame;
  frame.Name = "Cam1";
  frame.FrameType = 100;
  TBytes picture(Picture);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 13 + i / 241);
  frame.FrameData = std::move(picture);
  return EncodeCommandFrame(frame);
}

// A frame of exactly Size bytes: a picture frame whose payload fills what its head and
// fields leave, measured on a frame of its own (a command's block is made once, at its
// first encoding). A seed of another size would check nothing at the size it is named for.
TFuzzSeed FrameOfSize(std::string Name, size_t Size) {
  const TBytes bytes = PictureFrame(Size - PictureFrame(0).size());
  if (bytes.size() != Size) std::abort();
  return {std::move(Name), std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

std::vector<TFuzzSeed> FuzzSeeds() {
  return {FrameOfSize("frame_of_the_maximum_size", kMaxFrame), FrameOfSize("frame_one_past_the_maximum", kMaxFrame + 1),
          FrameOfSize("frame_of_64_kib", 64 * 1024)};
}

}  // namespace ostravix::testing_support

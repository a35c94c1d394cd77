// The playback commands come from any logged-in peer: every class of the module, created
// by its name, must load any block or fail without a fault, and a command that loads must write a block that loads again to the same bytes.
// The input is also decoded as a timeline block as it arrives inflated: never more
// positions than the block has parameters, and a timeline that decodes whole encodes to
// one that decodes whole to the same bytes.
#include <cstdlib>
#include <span>

#include "model/playback/playback_commands.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

void DecodeTimeline(std::span<const uint8_t> bytes) {
  TPlaybackTimelineDataList items;
  const bool whole = DecodeTimelineDataList(bytes, items, false);
  TCommParams block;
  block.DeserializeBorrowed(bytes.data(), bytes.size());
  if (items.size() > static_cast<size_t>(block.GetCount())) std::abort();
  if (!whole) return;
  const TBytes encoded = EncodeTimelineDataList(items, false);
  TPlaybackTimelineDataList again;
  if (!DecodeTimelineDataList(encoded, again, false)) std::abort();
  if (EncodeTimelineDataList(again, false) != encoded) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  static const bool ready = RegisterOnly(RegisterPlaybackLibraryCommands);
  (void)ready;
  TCommParams params;
  if (params.Deserialize(data, size)) LoadEveryRegisteredAndCheckResend(params);
  DecodeTimeline(std::span<const uint8_t>(data, size));
  return 0;
}

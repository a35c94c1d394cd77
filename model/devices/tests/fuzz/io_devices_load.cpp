// The I/O device commands come from any logged-in peer and manual-event texts from stored
// camera blocks: any input must load or fail without a fault, a command that loads must
// write a block that loads again to the same bytes, and a manual-event text never sizes
// more events than the ceiling.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/legacy_numbers.h"
#include "core/base/text_helpers.h"
#include "core/base/utf8.h"
#include "model/devices/io_device_commands.h"
#include "model/devices/manual_events.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

void ReadEvents(std::string_view text, bool compressed) {
  TManualEventArray events;
  const bool read = ReadManualEvents(text, events, compressed);
  if (events.size() > static_cast<size_t>(kMaxLegacyListCount)) std::abort();
  if (!read) return;
  for (const TManualEvent& event : events) {
    if (TrimView(event.Name).empty()) std::abort();
  }
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (params.Deserialize(data, size)) {
    LoadEachAndCheckResend<TCommCommandGetIODevicesList,
                           TCommCommandIODevicesList,
                           TCommCommandGetIODeviceData,
                           TCommCommandIODeviceData,
                           TCommCommandSetIODeviceData,
                           TCommCommandDelIODevices,
                           TCommCommandIODeviceOK,
                           TCommCommandSetIODevicesActive,
                           TCommCommandSetIODevicesEventScheduling,
                           TCommCommandSetIODevicesCommunicationEvent,
                           TCommCommandGetIODevicesStatus,
                           TCommCommandIODevicesStatus>(params);
  }
  // The stored text arrives as a String value, which holds valid UTF-8.
  const std::string text = SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  ReadEvents(text, false);
  ReadEvents(text, true);
  return 0;
}

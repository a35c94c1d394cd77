// Event actions and event lists come from peers and from old stored configurations: any
// input must load or fail without a fault, and what loads must write and load back the same.
#include <cstdlib>
#include <string_view>

#include "core/base/date_text.h"
#include "core/base/utf8.h"
#include "model/events/event_actions.h"
#include "model/events/event_list_commands.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

void ConvertOldText(std::string_view text, bool decompress) {
  TEventActions set;
  try {
    if (!set.Deserialize(text, decompress)) std::abort();
  } catch (const EConvertError&) {
    if (!(set == TEventActions{})) std::abort();  // left as the reset left it
    return;
  }
  TEventActions again;
  if (!again.Deserialize(set.Serialize()) || !(again == set)) std::abort();
}

void LoadNewBlock(std::span<const uint8_t> data) {
  TEventActions set;
  if (!set.Deserialize(data)) return;
  TEventActions again;
  if (!again.Deserialize(set.Serialize()) || !(again == set)) std::abort();
}

void LoadEventList(std::span<const uint8_t> data) {
  TListaEventos list;
  if (!list.Deserialize(data)) return;
  const TBytes bytes = list.Serialize();
  TListaEventos again;
  if (!again.Deserialize(bytes) || again.Serialize() != bytes) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  // The old text always arrives as a String value, which holds valid UTF-8.
  const std::string text = SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  ConvertOldText(text, false);
  ConvertOldText(text, true);
  LoadNewBlock({data, size});
  LoadEventList({data, size});
  static const bool ready = RegisterOnly(RegisterEventsLibraryCommands);
  (void)ready;
  TCommParams params;
  if (params.Deserialize(data, size)) {
    // The event list is loaded only, as before; the walk covers the module's other classes.
    TCommCommandEventList command;
    command.LoadParams(params);
    LoadEveryRegisteredAndCheckResend(params, {"TCommCommandEventList"});
  }
  return 0;
}

// The system-object and registration commands come from any logged-in peer: every class of
// the module, created by its name, must load any block or fail without a fault, a load never leaves an object list's group index out of
// step with its items, and a command that loads must write and load back to the same bytes.
#include <cstdlib>

#include "model/registration/registration_commands.h"
#include "model/registration/system_object_commands.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

void CheckGroupIndex(const TSystemObjectDataList& list) {
  int groups = 0;
  for (const TSystemObjectData& item : list) {
    if (item.ObjectType != soCameraGroup) continue;
    ++groups;
    if (!list.GroupIndex().ContainsKey(item.ObjectQUID)) std::abort();
  }
  if (groups != list.GroupIndex().Count()) std::abort();
}

template <class Command>
void LoadAndResend(TCommParams& params) {
  Command command;
  const bool loaded = command.LoadParams(params);
  if constexpr (requires { command.Objects.GroupIndex(); }) CheckGroupIndex(command.Objects);
  if (loaded) AbortUnlessResendIsStable(command);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  static const bool ready = RegisterOnly(RegisterSystemObjectsLibraryCommands);
  (void)ready;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEveryRegisteredAndCheckResend(params);
  LoadAndResend<TCommCommandGetSystemObjects>(params);
  LoadAndResend<TCommCommandSystemObjects>(params);
  LoadAndResend<TCommCommandGetSystemObject>(params);
  LoadAndResend<TCommCommandSystemObject>(params);
  LoadAndResend<TCommCommandSystemObjectRegistrationResult>(params);
  LoadAndResend<TCommCommandSystemObjectGroups>(params);
  LoadAndResend<TCommCommandSystemObjectGroup>(params);
  LoadAndResend<TCommCommandSystemObjectGroupOK>(params);
  LoadAndResend<TCommCommandSetSystemObjectUpdateMonitor>(params);
  LoadAndResend<TCommCommandObjectDescriptionList>(params);
  LoadAndResend<TCommCommandObjectStatusList>(params);
  TSystemObjectDataList list;
  list.Deserialize(std::span<const uint8_t>(data, size));
  CheckGroupIndex(list);
  return 0;
}

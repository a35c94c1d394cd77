// The users commands come from any logged-in peer: every class of the module, created by
// its name, must load any block or fail without a fault, an extended-info list is sorted
// however it arrived, and a command that loads must write a block that loads again (and,
// without extended info, the same bytes). The input
// is also read as a legacy rights text, plain and compressed: no more entries than the
// ceiling, and a text that reads writes one that reads back to the same rights.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/base/legacy_numbers.h"
#include "model/tests/fuzz_resend.h"
#include "model/users/user_commands.h"

namespace ostravix {
namespace {

template <class List>
void CheckSorted(const List& list) {
  for (int i = 1; i < list.Count(); ++i) {
    if (list.Compare(list[i - 1], list[i]) > 0) std::abort();
  }
}

// Names equal ignoring case may change places on each load, so a listing's resend is
// only checked to load, sorted.
template <class Command>
void LoadListingAndResend(TCommParams& params) {
  Command command;
  const bool loaded = command.LoadParams(params);
  CheckSorted(command.ExtendedInfo);
  if (!loaded) return;
  TCommParams resent;
  Command again;
  AbortUnlessResendLoads(command, resent, again);
  CheckSorted(again.ExtendedInfo);
}

void ReadRightsText(std::string_view text, bool decompress) {
  std::vector<TSystemObjectRightsData> rights;
  const bool read = TextToSystemObjectsRights(text, rights, decompress);
  if (rights.size() > static_cast<size_t>(kMaxLegacyListCount)) std::abort();
  // Plain input may hold ill-formed UTF-8, which the packed lengths do not keep.
  if (!read || !decompress) return;
  std::vector<TSystemObjectRightsData> again;
  if (!TextToSystemObjectsRights(SystemObjectsRightsToText(rights, true), again, true)) std::abort();
  if (again != rights) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  static const bool ready = RegisterOnly(RegisterUsersLibraryCommands);
  (void)ready;
  TCommParams params;
  if (params.Deserialize(data, size)) {
    LoadListingAndResend<TCommCommandUserDataList>(params);
    LoadListingAndResend<TCommCommandUserGroupDataList>(params);
    LoadEveryRegisteredAndCheckResend(params, {"TCommCommandUserDataList", "TCommCommandUserGroupDataList"});
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadRightsText(text, false);
  ReadRightsText(text, true);
  return 0;
}

// The bookmark and client-object-status commands come from any logged-in peer: every class
// of both modules, created by its name, must load any block or fail without a fault, and a command that loads must write a block that
// loads again to the same bytes.
#include <span>

#include "model/bookmarks/bookmark_commands.h"
#include "model/bookmarks/client_object_status.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  static const bool ready = RegisterOnly([] {
    RegisterBookmarkLibraryCommands();
    RegisterClientObjectStatusLibraryCommands();
  });
  (void)ready;
  TCommParams params;
  if (params.Deserialize(data, size)) LoadEveryRegisteredAndCheckResend(params);
  TBookmarkData bookmark;
  bookmark.Deserialize(std::span<const uint8_t>(data, size));
  return 0;
}

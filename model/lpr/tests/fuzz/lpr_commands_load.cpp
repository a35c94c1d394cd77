// The LPR management commands come from any logged-in peer: every class of the module,
// created by its name, must load any block or fail without a fault, and a command that
// loads must write a block that loads again to the same bytes.
#include <cstdlib>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "model/lpr/lpr_library_commands.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

bool Setup() {
  // Keep the fuzzer's memory bounded: larger streams inflate to nothing.
  SetMaxDecompressedSize(4 * 1024 * 1024);
  FreeCommandMapping();
  RegisterLPRLibraryCommands();
  return true;
}

void LoadAndCheckResend(const TCommCommandClass& commandClass, TCommParams& params) {
  const auto command = CreateCommandFromName(commandClass.CommandName(), params);
  if (command == nullptr) std::abort();
  if (!command->LoadParams(params)) return;
  TCommParams resent;
  if (!command->SaveParams(resent)) std::abort();
  const auto again = commandClass.Create();
  if (!again->LoadParams(resent)) std::abort();
  TCommParams resentAgain;
  if (!again->SaveParams(resentAgain) || resent.ToBytes() != resentAgain.ToBytes()) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  static const bool ready = Setup();
  (void)ready;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  const TCommCommandMapping& mapping = *CommandMapping();
  for (int i = 0; i < mapping.Count(); ++i) LoadAndCheckResend(mapping.Items(i), params);
  return 0;
}

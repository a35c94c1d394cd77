// Fuzz helper: a command that loaded from peer input must write a block that loads again
// and writes the same bytes; anything else aborts, which the fuzzer reports.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "core/base/compression.h"
#include "core/base/text_compare.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/comm_params.h"

namespace ostravix {

// Writes loaded into resent and loads that into again; aborts unless both succeed.
template <class Command>
void AbortUnlessResendLoads(const Command& loaded, TCommParams& resent, Command& again) {
  if (!loaded.SaveParams(resent)) std::abort();
  if (!again.LoadParams(resent)) std::abort();
}

template <class Command>
void AbortUnlessResendIsStable(const Command& loaded) {
  TCommParams resent;
  Command again;
  AbortUnlessResendLoads(loaded, resent, again);
  TCommParams resentAgain;
  again.SaveParams(resentAgain);
  if (resent.ToBytes() != resentAgain.ToBytes()) std::abort();
}

// Loads a fresh Command from params and checks the resend of one that loads.
template <class Command>
void LoadAndCheckResend(TCommParams& params) {
  Command command;
  if (command.LoadParams(params)) AbortUnlessResendIsStable(command);
}

// LoadAndCheckResend for each class, in order.
template <class... Commands>
void LoadEachAndCheckResend(TCommParams& params) {
  (LoadAndCheckResend<Commands>(params), ...);
}

// Makes the process's command mapping hold only the classes that Register (a module's
// Register*Commands) adds, once per process; answers true for a static initializer.
inline bool RegisterOnly(void (*Register)()) {
  // Keep the fuzzer's memory bounded: larger streams inflate to nothing.
  SetMaxDecompressedSize(4 * 1024 * 1024);
  FreeCommandMapping();
  Register();
  return true;
}

// Every class of the command mapping, created by its name as a peer's frame names it,
// loads params or fails without a fault, and one that loads writes a block that loads again
// to the same bytes. Classes named in Skipped are left to the caller, whose own checks know
// their rules.
inline void LoadEveryRegisteredAndCheckResend(TCommParams& params,
                                              std::initializer_list<std::string_view> Skipped = {}) {
  const TCommCommandMapping& mapping = *CommandMapping();
  for (int i = 0; i < mapping.Count(); ++i) {
    const TCommCommandClass& commandClass = mapping.Items(i);
    bool skipped = false;
    for (const std::string_view name : Skipped) skipped = skipped || TextEquals(name, commandClass.CommandName());
    if (skipped) continue;
    const auto command = CreateCommandFromName(commandClass.CommandName(), params);
    if (command == nullptr) std::abort();
    if (!command->LoadParams(params)) continue;
    TCommParams resent;
    if (!command->SaveParams(resent)) std::abort();
    const auto again = commandClass.Create();
    if (!again->LoadParams(resent)) std::abort();
    TCommParams resentAgain;
    if (!again->SaveParams(resentAgain) || resent.ToBytes() != resentAgain.ToBytes()) std::abort();
  }
}

}  // namespace ostravix

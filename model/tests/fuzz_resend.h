// Fuzz helper: a command that loaded from peer input must write a block that loads again
// and writes the same bytes; anything else aborts, which the fuzzer reports.
#pragma once

#include <cstdlib>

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

}  // namespace ostravix

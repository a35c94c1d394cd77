// Fuzz helper: a command that loaded from peer input must write a block that loads again
// and writes the same bytes; anything else aborts, which the fuzzer reports.
#pragma once

#include <cstdlib>

#include "core/serialization/comm_params.h"

namespace ostravix {

template <class Command>
void AbortUnlessResendIsStable(const Command& loaded) {
  TCommParams resent;
  if (!loaded.SaveParams(resent)) std::abort();
  Command again;
  if (!again.LoadParams(resent)) std::abort();
  TCommParams resentAgain;
  again.SaveParams(resentAgain);
  if (resent.ToBytes() != resentAgain.ToBytes()) std::abort();
}

}  // namespace ostravix

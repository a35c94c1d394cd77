// A camera interface that only records: each method logs its name and the bit patterns of
// its arguments, then answers what the test set (or throws when told to). Linked with the
// forwarding objects in place of the lens SDK, under the SDK's own header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/lens_sdk.h"

namespace recording {

// An argument as its bits: pointers by address, floats by their pattern, integers as they
// are (zero-extended), Booleans as 0 or 1.
uint64_t Arg(const void* p);
uint64_t Arg(float f);
uint64_t Arg(int32_t i);
uint64_t Arg(uint32_t u);
uint64_t Arg(bool b);

struct Call {
  std::string Method;  // overloads as the exports name them: "..._1", "..._2"
  std::vector<uint64_t> Args;
  bool operator==(const Call&) const = default;
};

struct Log {
  std::vector<Call> Calls;
  const void* LastObject = nullptr;  // the interface the last method ran on
  int Constructed = 0, Destroyed = 0;
  bool ThrowInConstructor = false, ThrowInCalls = false;
  uint32_t Status = 0;              // what every status method answers
  const char* Text = nullptr;       // what GetErrorString answers
  int32_t LensCount = 0;            // what the static queries answer
  const SLensDescription* Lenses = nullptr;
};

// The one log all recording interfaces write to; Reset() before each case.
Log& TheLog();
void Reset();

}  // namespace recording

// Stands a binding of a test's own in for a process-wide one (empty: the library absent)
// and puts the process's binding back afterwards.
#pragma once

#include "video/libraries/library_binding.h"

namespace ostravix::test {

template <class Entries>
class ScopedBinding {
public:
  // Without a file name the library is absent for the scope.
  explicit ScopedBinding(TLibraryBinding<Entries>& processBinding, const char* fileName = nullptr)
      : process_(processBinding), own_(processBinding.Spec()) {
    if (fileName) own_.Load(fileName);
    process_.Swap(own_);
  }
  ~ScopedBinding() { process_.Swap(own_); }
  ScopedBinding(const ScopedBinding&) = delete;
  ScopedBinding& operator=(const ScopedBinding&) = delete;

private:
  TLibraryBinding<Entries>& process_;
  TLibraryBinding<Entries> own_;
};

}  // namespace ostravix::test

/*
 * Keeps one process-wide list of binding procedures under a mutex. BindEngineLibraries runs them
 * in the order they were added.
 */
#include "server/service/engine_libraries.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

namespace ostravix {

namespace {

std::mutex gBindingsLock;

std::vector<TEngineLibraryBinding>& Bindings() {
  static std::vector<TEngineLibraryBinding> bindings;
  return bindings;
}

}  // namespace

void AddEngineLibraryBinding(TEngineLibraryBinding Binding) {
  std::lock_guard lock(gBindingsLock);
  Bindings().push_back(std::move(Binding));
}

void BindEngineLibraries() {
  std::vector<TEngineLibraryBinding> bindings;
  {
    std::lock_guard lock(gBindingsLock);
    // The list is copied under the lock so the bindings run without holding it; a binding that
    // adds another does not deadlock, and the new one runs only on a later call.
    bindings = Bindings();
  }
  for (const auto& bind : bindings) {
    // An exception from one binding is written to stderr, and the rest of the bindings still run.
    try {
      bind();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Engine library binding failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Engine library binding failed\n");
    }
  }
}

}  // namespace ostravix

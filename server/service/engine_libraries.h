// The analytics engines' outside libraries, bound once when the server object is created.
// Each engine module adds its binding from InitializeServerModules; a library that is
// absent, or a binding that fails, only leaves its engine type unusable.
#pragma once

#include <functional>

namespace ostravix {

using TEngineLibraryBinding = std::function<void()>;

// Appends to the process's list of bindings.
void AddEngineLibraryBinding(TEngineLibraryBinding Binding);

// Runs every binding in the order added. An exception from one is reported on stderr and
// the others still run; nothing leaves this call.
void BindEngineLibraries();

}  // namespace ostravix

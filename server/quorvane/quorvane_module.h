// The registrations of the engine over our analytics library, made once from
// InitializeServerModules: the engine for atQuorvane and the library's binding at the
// server object's creation.
#pragma once

namespace ostravix {

void InitializeQuorvaneEngineModule();

}  // namespace ostravix

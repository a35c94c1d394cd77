// The VCA engine's registrations, made once from InitializeServerModules: the engine for
// atVCA, the SDK's binding at the server object's creation, the channel id pool's pair of
// deferred procedures, and libxml2's initialization and clean-up in the deferred frame.
#pragma once

namespace ostravix {

void InitializeVCAEngineModule();

}  // namespace ostravix

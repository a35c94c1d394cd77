// Registration of the video subsystem's modules: the outside libraries bound at process
// start and the procedures of the deferred initialization. Called explicitly, first thing,
// by main and by the tests' main, never from static initializers.
#pragma once

namespace ostravix {

// Idempotent. Initializes the core modules first, then loads the outside libraries in
// their fixed order and registers the codec choice, the SRTP library and the GPU manager's
// lock with the deferred initialization. The libraries stay loaded until the process ends: unloading them at
// exit gains nothing and would pull code from under late users (and libjpeg's thread-local
// state from under the leak checker).
void InitializeVideoModules();

}  // namespace ostravix

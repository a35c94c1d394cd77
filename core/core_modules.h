// Registration of the core library's modules: their command registrations and deferred
// initialization procedures. Called explicitly, first thing, by main and by the tests'
// main: never from static initializers, whose order across files is unspecified.
#pragma once

namespace ostravix {

// Idempotent.
void InitializeCoreModules();

}  // namespace ostravix

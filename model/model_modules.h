// Registration of the data model's modules: their command registrations, deferred
// initialization procedures and language subscriptions. Called explicitly, first thing, by
// main and by the tests' main, never from static initializers.
#pragma once

namespace ostravix {

// Initializes the core modules first. Idempotent.
void InitializeModelModules();

}  // namespace ostravix

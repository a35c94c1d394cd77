// Registration of the server's modules: their command registrations, deferred
// initialization procedures and language subscriptions. Called explicitly, first thing, by
// main and by the tests' main, never from static initializers.
#pragma once

namespace ostravix {

// Initializes the video and model modules (and with them the core's) first. Idempotent.
void InitializeServerModules();

}  // namespace ostravix

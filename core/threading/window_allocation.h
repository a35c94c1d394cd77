// Plain hidden windows (handles on the calling thread's loop) allocated and released under
// one process-wide lock, for code that wants a bare message target without the message
// identifiers of a TSharedHandle.
//
// The lock exists for the whole life of the process (it needs no construction), so the
// original's case of allocating before it exists cannot arise here.
#pragma once

#include "platform/message_loop.h"

namespace ostravix {

// A handle on the calling thread's loop whose messages run handler there.
LoopHandle AllocateWindowLocked(MessageHandler handler);
// Nothing for 0.
void DeallocateWindowLocked(LoopHandle window);

}  // namespace ostravix

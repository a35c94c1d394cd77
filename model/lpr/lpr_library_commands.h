// The registration of the LPR management commands (lpr_configuration_commands.h,
// lpr_query_commands.h, lpr_list_commands.h, lpr_event_commands.h,
// lpr_plate_commands.h): 73 classes, in the protocol's table order.
#pragma once

namespace ostravix {

// Registers the 73 classes; a name registered already raises ECommandAlreadyRegistered
// with the classes before it registered.
void RegisterLPRLibraryCommands();

}  // namespace ostravix

// The files the peer's command line names, read whole, with the system's reason when one
// cannot be: the peer reads them before it connects, so a mistyped name costs no login
// and says why ("cannot read zones.json: No such file or directory").
#pragma once

#include <string>

namespace ostravix::peer {

// Text gets the file's bytes. False with Error, "cannot read " + What + ": " + the
// system's reason.
bool ReadPeerFile(const std::string& Path, const std::string& What, std::string& Text, std::string& Error);

}  // namespace ostravix::peer

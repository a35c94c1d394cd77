// The files the peer's command line names, read whole, with the system's reason when one
// cannot be: the peer reads them before it connects, so a mistyped name costs no login
// and says why ("cannot read zones.json: No such file or directory").
#pragma once

#include <cstddef>
#include <string>

namespace ostravix::peer {

// The most a configuration or password file may hold: a configuration at the server's
// zone limits is well under 1 MiB, and a file named by mistake (a video, /dev/zero) is
// refused rather than read into memory.
inline constexpr size_t kMaxPeerFileBytes = size_t{16} << 20;

// Text gets the file's bytes. False with Error, "cannot read " + What + ": " + the
// system's reason, or that it holds more than kMaxPeerFileBytes.
bool ReadPeerFile(const std::string& Path, const std::string& What, std::string& Text, std::string& Error);

}  // namespace ostravix::peer

// TAnnouncementReader: reads announcement datagrams (announced_services.h) into views of
// their entries, as the listener needs them for every datagram the network sends it. It
// keeps its buffers from one datagram to the next, so that reading allocates nothing once
// it has read a datagram as large, and costs time in proportion to the datagram's bytes:
// the lengths are checked first, before any name is converted, and the entries that
// TAnnouncedServicesList::Add would drop (a name or a port already listed before them) are
// found with hashed look-ups.
//
// Threads: one reader belongs to one thread at a time.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/types.h"

namespace ostravix {

class TAnnouncementReader {
public:
  // One entry: names as UTF-8, data as received. Valid until the next Read.
  struct TEntry {
    uint16_t Port = 0;
    std::string_view Network;
    std::string_view Service;
    uint8_t DataVersion = 0;
    std::string_view Data;
  };

  // As ParseAnnouncementDatagram: the bytes read, or 0 for a malformed datagram.
  // MessageType is set from any datagram of at least the header's size. Afterwards
  // Entries() holds the entries that an empty list's Add would keep, in their order (none
  // for a malformed datagram).
  size_t Read(const uint8_t* Data, size_t Len, uint8_t& MessageType);
  const std::vector<TEntry>& Entries() const { return entries_; }

private:
  // False when an entry kept before has the names of Entry (of that Hash); otherwise its
  // names are taken as kept.
  bool Keep(size_t Hash, const TEntry& Entry);

  String text_;                   // the names as UTF-8, back to back
  std::vector<TEntry> entries_;
  std::vector<uint64_t> names_;   // open addressing: hash, or 0 for an empty slot
  std::vector<uint16_t> owners_;  // the entry of each slot of names_
  std::bitset<65536> ports_;
};

}  // namespace ostravix

// The services a server announces on the local network, and the announcement datagram
// (docs/protocol.md has it byte by byte):
//
//   "QRVSVC" | version 1 | type (1 announcement, 2 removal) | count n
//   | n x ( Port u16 | N u16 | network | S u16 | service | DataVersion u8 | D u16 | data )
//
// All numbers big-endian; names travel as 8-bit (Windows-1252) text without terminator.
// Datagrams come from anyone on the network: parsing bounds every length by the bytes
// present, checks the whole datagram before it converts a name, costs time in proportion
// to the datagram's bytes, and names become valid UTF-8 used as display text only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/types.h"

namespace ostravix {

constexpr char AnnouncementGroupAddress[] = "225.0.0.100";
constexpr uint16_t AnnouncementPort = 8650;

constexpr char kAnnouncementMagic[] = "QRVSVC";
constexpr uint8_t kAnnouncementVersion = 1;
constexpr size_t kAnnouncementHeaderSize = 9;
// The message types: the sender's full list, and the services that are gone.
constexpr uint8_t kAnnouncementMessage = 1;
constexpr uint8_t kRemovalMessage = 2;
// What one datagram can carry: the count is one byte, each length two.
constexpr size_t kMaxServicesPerDatagram = 255;
constexpr size_t kMaxAnnouncedFieldLength = 65535;

struct TAnnouncedService {
  String Network;
  String Service;
  uint16_t Port = 0;
  uint8_t DataVersion = 0;
  TBytes Data;
};

// An owning list of services, unique by name (network and service, compared ignoring case
// in every script: SameTextLocale) and by port. Look-ups are hashed (HashTextLocale, which
// agrees with SameTextLocale), so adding a datagram's 255 entries costs in proportion to
// their bytes, not to their number squared.
class TAnnouncedServicesList {
public:
  TAnnouncedServicesList() = default;
  TAnnouncedServicesList(TAnnouncedServicesList&&) = default;
  TAnnouncedServicesList& operator=(TAnnouncedServicesList&&) = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // nullptr out of range.
  TAnnouncedService* Items(int Index) const;
  // False, adding nothing, when a service of the same names or the same port is listed.
  bool Add(const String& Network, const String& Service, const TBytes& Data, uint8_t DataVersion, uint16_t Port);
  // Removes and frees the entry; nothing when it is not in the list.
  void Remove(const TAnnouncedService* Service);
  TAnnouncedService* LocateByName(std::string_view Network, std::string_view Service) const;
  TAnnouncedService* LocateByPort(uint16_t Port) const;
  void Clear();

private:
  TAnnouncedService* Locate(size_t Hash, std::string_view Network, std::string_view Service) const;

  std::vector<std::unique_ptr<TAnnouncedService>> items_;
  // The same entries by the hash of their names, and by port.
  std::unordered_multimap<size_t, TAnnouncedService*> byName_;
  std::unordered_map<uint16_t, TAnnouncedService*> byPort_;
};

// The hash of a service's names that agrees with the list's comparison (HashTextLocale).
size_t AnnouncedNameHash(std::string_view Network, std::string_view Service);

// The datagram of MessageType with the list's services (at most the first 255; names and
// data longer than 65535 bytes are cut).
TBytes BuildAnnouncementDatagram(uint8_t MessageType, const TAnnouncedServicesList& List);
// Answers the bytes read, or 0 when the datagram is malformed; only a whole datagram adds
// its services to List (duplicates are dropped by Add). Bytes after the last entry are
// ignored. MessageType is set from any datagram of at least the header's size.
size_t ParseAnnouncementDatagram(const uint8_t* Data, size_t Len, uint8_t& MessageType, TAnnouncedServicesList& List);

// Service + " @SECURE": the service reached over TLS.
String AppendSecureServiceTag(std::string_view Service);
// The trimmed text before the first "@"; the whole text when there is none.
String StripServiceTags(std::string_view Service);

}  // namespace ostravix

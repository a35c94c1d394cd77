/*
 * Keeps announced services in an owning vector indexed by a hash of their names and by port, and
 * writes or reads them as announcement datagrams. Names are compared and hashed with the locale
 * text helpers, so both indexes agree with Add's uniqueness checks. Building caps the count and
 * each field length at what the one-byte count and two-byte lengths can hold. Parsing hands
 * validation to the reader and feeds its entries through Add.
 */
#include "core/protocol/announced_services.h"

#include <algorithm>
#include <cstring>

#include "core/base/text_helpers.h"
#include "core/base/windows1252.h"
#include "core/protocol/announcement_reader.h"

namespace ostravix {

// --- the list ------------------------------------------------------------------------------

size_t AnnouncedNameHash(std::string_view Network, std::string_view Service) {
  const size_t network = HashTextLocale(Network);
  // Equal names under SameTextLocale give equal hashes here. Different names may still collide,
  // which is why byName_ is a multimap and Locate compares the texts.
  return network ^ (HashTextLocale(Service) + 0x9E3779B97F4A7C15ull + (network << 6) + (network >> 2));
}

TAnnouncedService* TAnnouncedServicesList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[size_t(Index)].get();
}

bool TAnnouncedServicesList::Add(const String& Network, const String& Service, const TBytes& Data,
                                 uint8_t DataVersion, uint16_t Port) {
  const size_t hash = AnnouncedNameHash(Network, Service);
  // Both checks come first, so a rejected entry changes nothing.
  if (LocateByPort(Port) || Locate(hash, Network, Service)) return false;
  items_.push_back(std::make_unique<TAnnouncedService>(TAnnouncedService{Network, Service, Port, DataVersion, Data}));
  // The unique_ptr keeps the entry's address fixed while items_ grows, so the pointers in both
  // indexes stay valid.
  TAnnouncedService* added = items_.back().get();
  byName_.emplace(hash, added);
  byPort_.emplace(Port, added);
  return true;
}

void TAnnouncedServicesList::Remove(const TAnnouncedService* Service) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& s) { return s.get() == Service; });
  if (it == items_.end()) return;
  // Only the node holding this exact pointer is erased, since other services can share the hash.
  auto [first, last] = byName_.equal_range(AnnouncedNameHash(Service->Network, Service->Service));
  for (; first != last; ++first) {
    if (first->second == Service) {
      byName_.erase(first);
      break;
    }
  }
  // The indexes are cleaned before items_.erase, because that erase frees the entry whose fields
  // are read here.
  byPort_.erase(Service->Port);
  items_.erase(it);
}

void TAnnouncedServicesList::Clear() {
  byName_.clear();
  byPort_.clear();
  items_.clear();
}

TAnnouncedService* TAnnouncedServicesList::LocateByName(std::string_view Network, std::string_view Service) const {
  return Locate(AnnouncedNameHash(Network, Service), Network, Service);
}

TAnnouncedService* TAnnouncedServicesList::Locate(size_t Hash, std::string_view Network, std::string_view Service) const {
  auto [first, last] = byName_.equal_range(Hash);
  for (; first != last; ++first) {
    const TAnnouncedService& s = *first->second;
    if (SameTextLocale(s.Network, Network) && SameTextLocale(s.Service, Service)) return first->second;
  }
  return nullptr;
}

TAnnouncedService* TAnnouncedServicesList::LocateByPort(uint16_t Port) const {
  const auto found = byPort_.find(Port);
  return found == byPort_.end() ? nullptr : found->second;
}

// --- the datagram --------------------------------------------------------------------------

namespace {

void PutU16(TBytes& out, size_t value) {
  // Big-endian: 8650 gives the bytes 0x21 then 0xCA.
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void PutField(TBytes& out, const uint8_t* data, size_t len) {
  // Longer fields are cut to 65535 bytes so the length fits in two bytes.
  len = std::min(len, kMaxAnnouncedFieldLength);
  PutU16(out, len);
  out.insert(out.end(), data, data + len);
}

void PutName(TBytes& out, const String& name) {
  // The length written is that of the converted 8-bit text, not of the UTF-8 source.
  const AnsiString text = Utf8ToWindows1252(name);
  PutField(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

TBytes BuildAnnouncementDatagram(uint8_t MessageType, const TAnnouncedServicesList& List) {
  // At most 255 services go out so the count fits in one byte; the rest of the list is not sent.
  const size_t count = std::min(size_t(List.Count()), kMaxServicesPerDatagram);
  // Six magic bytes without the terminator; with version, type and count they make the 9-byte
  // header.
  TBytes out(kAnnouncementMagic, kAnnouncementMagic + 6);
  out.push_back(kAnnouncementVersion);
  out.push_back(MessageType);
  out.push_back(uint8_t(count));
  for (size_t i = 0; i < count; ++i) {
    const TAnnouncedService& s = *List.Items(int(i));
    PutU16(out, s.Port);
    PutName(out, s.Network);
    PutName(out, s.Service);
    out.push_back(s.DataVersion);
    PutField(out, s.Data.data(), s.Data.size());
  }
  return out;
}

size_t ParseAnnouncementDatagram(const uint8_t* Data, size_t Len, uint8_t& MessageType,
                                 TAnnouncedServicesList& List) {
  TAnnouncementReader reader;
  const size_t read = reader.Read(Data, Len, MessageType);
  for (const TAnnouncementReader::TEntry& e : reader.Entries()) {
    // Add drops entries whose names or port are already listed, so of duplicates within one
    // datagram the first wins.
    List.Add(String(e.Network), String(e.Service), TBytes(e.Data.begin(), e.Data.end()), e.DataVersion, e.Port);
  }
  return read;
}

// --- service-name tags ---------------------------------------------------------------------

String AppendSecureServiceTag(std::string_view Service) { return String(Service) + " @SECURE"; }

String StripServiceTags(std::string_view Service) {
  const size_t at = Service.find('@');
  if (at == std::string_view::npos) return String(Service);
  // Everything from the first "@" on is dropped, however many tags follow; for example, "Camera
  // @SECURE" gives "Camera" after trimming.
  return Trim(Service.substr(0, at));
}

}  // namespace ostravix

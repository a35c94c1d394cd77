#include "core/protocol/announced_services.h"

#include <algorithm>
#include <cstring>

#include "core/base/text_helpers.h"
#include "core/base/windows1252.h"

namespace ostravix {

// --- the list ------------------------------------------------------------------------------

TAnnouncedService* TAnnouncedServicesList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[size_t(Index)].get();
}

bool TAnnouncedServicesList::Add(const String& Network, const String& Service, const TBytes& Data,
                                 uint8_t DataVersion, uint16_t Port) {
  if (LocateByName(Network, Service) || LocateByPort(Port)) return false;
  items_.push_back(std::make_unique<TAnnouncedService>(TAnnouncedService{Network, Service, Port, DataVersion, Data}));
  return true;
}

void TAnnouncedServicesList::Remove(const TAnnouncedService* Service) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& s) { return s.get() == Service; });
  if (it != items_.end()) items_.erase(it);
}

TAnnouncedService* TAnnouncedServicesList::LocateByName(std::string_view Network, std::string_view Service) const {
  for (const auto& s : items_) {
    if (SameTextLocale(s->Network, Network) && SameTextLocale(s->Service, Service)) return s.get();
  }
  return nullptr;
}

TAnnouncedService* TAnnouncedServicesList::LocateByPort(uint16_t Port) const {
  for (const auto& s : items_) {
    if (s->Port == Port) return s.get();
  }
  return nullptr;
}

// --- the datagram --------------------------------------------------------------------------

namespace {

void PutU16(TBytes& out, size_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void PutField(TBytes& out, const uint8_t* data, size_t len) {
  len = std::min(len, kMaxAnnouncedFieldLength);
  PutU16(out, len);
  out.insert(out.end(), data, data + len);
}

void PutName(TBytes& out, const String& name) {
  const AnsiString text = Utf8ToWindows1252(name);
  PutField(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Reads the datagram's fields in order; every read is checked against what is left.
class DatagramReader {
public:
  DatagramReader(const uint8_t* data, size_t len, size_t at) : data_(data), len_(len), at_(at) {}

  bool U16(uint16_t& value) {
    if (len_ - at_ < 2) return false;
    value = uint16_t(data_[at_] << 8 | data_[at_ + 1]);
    at_ += 2;
    return true;
  }
  bool U8(uint8_t& value) {
    if (len_ - at_ < 1) return false;
    value = data_[at_++];
    return true;
  }
  bool Bytes(size_t count, const uint8_t*& start) {
    if (len_ - at_ < count) return false;
    start = data_ + at_;
    at_ += count;
    return true;
  }
  bool Name(String& name) {
    uint16_t length;
    const uint8_t* start;
    if (!U16(length) || !Bytes(length, start)) return false;
    name = Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(start), length));
    return true;
  }
  size_t Offset() const { return at_; }

private:
  const uint8_t* data_;
  size_t len_;
  size_t at_;
};

bool ReadEntry(DatagramReader& reader, TAnnouncedService& entry) {
  uint16_t dataLength;
  const uint8_t* data;
  if (!reader.U16(entry.Port) || !reader.Name(entry.Network) || !reader.Name(entry.Service) ||
      !reader.U8(entry.DataVersion) || !reader.U16(dataLength) || !reader.Bytes(dataLength, data)) {
    return false;
  }
  entry.Data.assign(data, data + dataLength);
  return true;
}

}  // namespace

TBytes BuildAnnouncementDatagram(uint8_t MessageType, const TAnnouncedServicesList& List) {
  const size_t count = std::min(size_t(List.Count()), kMaxServicesPerDatagram);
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
  if (Len < kAnnouncementHeaderSize) return 0;
  MessageType = Data[7];
  if (std::memcmp(Data, kAnnouncementMagic, 6) != 0 || Data[6] != kAnnouncementVersion) return 0;
  DatagramReader reader(Data, Len, kAnnouncementHeaderSize);
  std::vector<TAnnouncedService> entries(Data[8]);
  for (TAnnouncedService& entry : entries) {
    if (!ReadEntry(reader, entry)) return 0;
  }
  for (const TAnnouncedService& e : entries) List.Add(e.Network, e.Service, e.Data, e.DataVersion, e.Port);
  return reader.Offset();
}

// --- service-name tags ---------------------------------------------------------------------

String AppendSecureServiceTag(std::string_view Service) { return String(Service) + " @SECURE"; }

String StripServiceTags(std::string_view Service) {
  const size_t at = Service.find('@');
  if (at == std::string_view::npos) return String(Service);
  return Trim(Service.substr(0, at));
}

}  // namespace ostravix

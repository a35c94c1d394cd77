#include "core/protocol/announcement_reader.h"

#include <cstring>

#include "core/base/text_helpers.h"
#include "core/base/windows1252.h"
#include "core/protocol/announced_services.h"

namespace ostravix {

namespace {

// Slots of the names' table: at least twice the entries a datagram can hold.
constexpr size_t kSlots = 512;
static_assert(kSlots >= 2 * kMaxServicesPerDatagram && (kSlots & (kSlots - 1)) == 0);

// Reads the datagram's fields in order; every read is checked against what is left.
class FieldReader {
public:
  FieldReader(const uint8_t* data, size_t len) : data_(data), len_(len) {}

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
  // A field of a two-byte length and that many bytes.
  bool Field(std::string_view& field) {
    uint16_t length;
    if (!U16(length) || len_ - at_ < length) return false;
    field = std::string_view(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return true;
  }
  // An entry as it is in the datagram: names in 8-bit text.
  bool Entry(TAnnouncementReader::TEntry& entry) {
    return U16(entry.Port) && Field(entry.Network) && Field(entry.Service) && U8(entry.DataVersion) &&
           Field(entry.Data);
  }
  size_t Offset() const { return at_; }

private:
  const uint8_t* data_;
  size_t len_;
  size_t at_ = kAnnouncementHeaderSize;
};

}  // namespace

size_t TAnnouncementReader::Read(const uint8_t* Data, size_t Len, uint8_t& MessageType) {
  entries_.clear();
  if (Len < kAnnouncementHeaderSize) return 0;
  MessageType = Data[7];
  if (std::memcmp(Data, kAnnouncementMagic, 6) != 0 || Data[6] != kAnnouncementVersion) return 0;
  const size_t count = Data[8];
  TEntry entry;
  FieldReader lengths(Data, Len);
  for (size_t i = 0; i < count; ++i) {
    if (!lengths.Entry(entry)) return 0;
  }

  // A byte becomes at most three in UTF-8: the views into text_ stay where they are.
  text_.clear();
  text_.reserve(3 * Len);
  names_.assign(kSlots, 0);
  owners_.resize(kSlots);
  ports_.reset();
  FieldReader fields(Data, Len);
  for (size_t i = 0; i < count && fields.Entry(entry); ++i) {
    if (ports_[entry.Port]) continue;
    const size_t start = text_.size();
    AppendWindows1252ToUtf8(entry.Network, text_);
    const size_t networkEnd = text_.size();
    AppendWindows1252ToUtf8(entry.Service, text_);
    entry.Network = std::string_view(text_).substr(start, networkEnd - start);
    entry.Service = std::string_view(text_).substr(networkEnd);
    if (!Keep(AnnouncedNameHash(entry.Network, entry.Service), entry)) {
      text_.resize(start);
      continue;
    }
    ports_[entry.Port] = true;
    entries_.push_back(entry);
  }
  return lengths.Offset();
}

bool TAnnouncementReader::Keep(size_t Hash, const TEntry& Entry) {
  // The hash with its lowest bit set, so that 0 marks an empty slot.
  const uint64_t key = uint64_t(Hash) | 1;
  size_t slot = Hash & (kSlots - 1);
  for (; names_[slot] != 0; slot = (slot + 1) & (kSlots - 1)) {
    if (names_[slot] != key) continue;
    const TEntry& listed = entries_[owners_[slot]];
    if (SameTextLocale(listed.Network, Entry.Network) && SameTextLocale(listed.Service, Entry.Service)) return false;
  }
  names_[slot] = key;
  owners_[slot] = uint16_t(entries_.size());
  return true;
}

}  // namespace ostravix

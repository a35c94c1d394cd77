/*
 * Implements typed, named parameters and a list of them that serializes to a little-endian block.
 * The block holds a version byte and a 32-bit entry count, then for each entry a name-length byte,
 * the name, a type byte, a 32-bit value length and the value. TCommParams keeps parameters in
 * insertion order, builds a duplicate-checking name index only when a lookup needs it, and caches
 * the serialized block until the next change; Changed discards both. Deserializing clears the
 * list, checks the header and the count against the bytes and the parameter budget, and then
 * decodes entries through NextEntry and NewParamOfType, optionally pointing byte values into the
 * input instead of copying them. Typed reads require the exact parameter class.
 */
#include "core/serialization/comm_params.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/base/utf8.h"
#include "core/serialization/param_budget.h"

namespace ostravix {
namespace {

// Fixed-size values are copied in native byte order, which matches the block only on little-endian
// machines.
static_assert(std::endian::native == std::endian::little,
              "the parameter block is little-endian; a big-endian build needs byte swaps here");

constexpr uint8_t kBlockVersion = 1;
// One version byte and a 32-bit count.
constexpr size_t kBlockHeaderSize = 5;
// 1 + 1 + 4 = 6 bytes per entry besides its name and value.
constexpr size_t kEntryOverhead = 6;  // name length, type id, value length

// Names longer than kMaxParamNameLength are cut. LocateParam cuts the names it looks up the same
// way, so an overlong name still finds its entry.
std::string_view CutName(std::string_view name) {
  return name.size() > kMaxParamNameLength ? name.substr(0, kMaxParamNameLength) : name;
}

// memcpy reads and writes at any alignment.
void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Makes an empty parameter for a type id found in the block. An unknown id gives nullptr, which
// ends DeserializeImpl's loop.
std::unique_ptr<TCommParam> NewParamOfType(uint8_t type, std::string_view name) {
  switch (type) {
    case ptInteger: return std::make_unique<TCommParamInteger>(name, 0);
    case ptCardinal: return std::make_unique<TCommParamCardinal>(name, 0u);
    case ptInt64: return std::make_unique<TCommParamInt64>(name, 0);
    case ptDouble: return std::make_unique<TCommParamDouble>(name, 0.0);
    case ptDateTime: return std::make_unique<TCommParamDateTime>(name, TDateTime{});
    case ptBoolean: return std::make_unique<TCommParamBoolean>(name, false);
    case ptAnsiString: return std::make_unique<TCommParamAnsiString>(name, AnsiString{});
    case ptString: return std::make_unique<TCommParamString>(name, std::string_view{});
    case ptBytes: return std::make_unique<TCommParamBytes>(name, TBytes{});
    case ptSingle: return std::make_unique<TCommParamSingle>(name, 0.0f);
    default: return nullptr;
  }
}

// One entry of a serialized block, as it lies there.
struct TRawEntry {
  // Name and Value point into the block and are valid only as long as the block is.
  std::string_view Name;
  uint8_t Type = 0;
  const uint8_t* Value = nullptr;
  uint32_t Size = 0;
};

// The entry at pos, moving pos past it; false when the bytes from pos do not hold one whole.
bool NextEntry(const uint8_t* data, size_t len, size_t& pos, TRawEntry& entry) {
  // Each bound is tested as a subtraction from len, after pos < len is known, so a huge valueLen
  // cannot overflow a sum. For example, with len 20, pos 5 and nameLen 3: at = 9, the type and
  // length take 5 bytes, valueLen may be at most 20 - 9 - 5 = 6, and pos ends at 20.
  if (pos >= len) return false;
  const size_t nameLen = data[pos];
  if (len - pos - 1 < nameLen) return false;
  size_t at = pos + 1 + nameLen;
  if (len - at < 1 + 4) return false;
  const uint32_t valueLen = GetU32(data + at + 1);
  if (valueLen > len - at - 5) return false;
  entry = {std::string_view(reinterpret_cast<const char*>(data + pos + 1), nameLen), data[at], data + at + 5,
           valueLen};
  pos = at + 5 + valueLen;
  return true;
}

}  // namespace

// Every parameter name passes through CutName.
TCommParam::TCommParam(std::string_view name) : Name(CutName(name)) {}

template <class ValueT, class WireT, TCommParamType Type>
bool TCommParamFixed<ValueT, WireT, Type>::WriteData(uint8_t* buffer, size_t bufferSize) const {
  // Reports false when the buffer is smaller than the wire value.
  if (bufferSize < sizeof(WireT)) return false;
  WireT wire;
  // A TDateTime travels as its double Value.
  if constexpr (std::is_same_v<ValueT, TDateTime>) {
    wire = Data.Value;
  } else {
    wire = Data;
  }
  std::memcpy(buffer, &wire, sizeof(WireT));
  return true;
}

template <class ValueT, class WireT, TCommParamType Type>
bool TCommParamFixed<ValueT, WireT, Type>::ReadData(const uint8_t* buffer, size_t size) {
  if (size < sizeof(WireT)) return false;
  WireT wire;
  std::memcpy(&wire, buffer, sizeof(WireT));
  Data = ValueT(wire);
  return true;
}

// Explicit instantiations emit the member definitions above for the six fixed-size types.
template class TCommParamFixed<int32_t, int32_t, ptInteger>;
template class TCommParamFixed<uint32_t, uint32_t, ptCardinal>;
template class TCommParamFixed<int64_t, int64_t, ptInt64>;
template class TCommParamFixed<double, double, ptDouble>;
template class TCommParamFixed<TDateTime, double, ptDateTime>;
template class TCommParamFixed<float, float, ptSingle>;

bool TCommParamBoolean::WriteData(uint8_t* buffer, size_t bufferSize) const {
  if (bufferSize < 1) return false;
  buffer[0] = Data ? 1 : 0;
  return true;
}

bool TCommParamBoolean::ReadData(const uint8_t* buffer, size_t size) {
  if (size < 1) return false;
  // Only the byte 1 reads as true; any other value, nonzero included, reads as false.
  Data = buffer[0] == 1;
  return true;
}

bool TCommParamAnsiString::WriteData(uint8_t* buffer, size_t bufferSize) const {
  if (bufferSize < Data.size()) return false;
  if (!Data.empty()) std::memcpy(buffer, Data.data(), Data.size());
  return true;
}

bool TCommParamAnsiString::ReadData(const uint8_t* buffer, size_t size) {
  // The bytes are taken as they are, so reading never fails.
  Data.assign(reinterpret_cast<const char*>(buffer), size);
  return true;
}

// The value goes through SanitizeUtf8 both here and in ReadData, so Data always holds sanitized
// text.
TCommParamString::TCommParamString(std::string_view name, std::string_view data)
    : TCommParam(name), Data(SanitizeUtf8(data)) {}

bool TCommParamString::WriteData(uint8_t* buffer, size_t bufferSize) const {
  if (bufferSize < Data.size()) return false;
  if (!Data.empty()) std::memcpy(buffer, Data.data(), Data.size());
  return true;
}

bool TCommParamString::ReadData(const uint8_t* buffer, size_t size) {
  Data = SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(buffer), size));
  return true;
}

// data_ and size_ describe owned_ until Borrow points them elsewhere.
TCommParamBytes::TCommParamBytes(std::string_view name, TBytes data)
    : TCommParam(name), owned_(std::move(data)), data_(owned_.data()), size_(owned_.size()) {}

TCommParamBytes::TCommParamBytes(std::string_view name, std::span<const uint8_t> data)
    : TCommParamBytes(name, TBytes(data.begin(), data.end())) {}

bool TCommParamBytes::WriteData(uint8_t* buffer, size_t bufferSize) const {
  if (bufferSize < size_) return false;
  if (size_ != 0) std::memcpy(buffer, data_, size_);
  return true;
}

bool TCommParamBytes::ReadData(const uint8_t* buffer, size_t size) {
  owned_.assign(buffer, buffer + size);
  data_ = owned_.data();
  size_ = size;
  return true;
}

// Frees the owned storage and views the caller's buffer instead. That buffer must outlive the
// parameter or its next ReadData.
void TCommParamBytes::Borrow(const uint8_t* buffer, size_t size) {
  owned_.clear();
  owned_.shrink_to_fit();
  data_ = buffer;
  size_ = size;
}

// --- TCommParams -------------------------------------------------------------------------

void TCommParams::Changed() {
  // Any change to the list discards both the index and the cached block.
  indexValid_ = false;
  cacheValid_ = false;
  cache_.clear();
}

void TCommParams::ClearParams() {
  params_.clear();
  index_.clear();
  Changed();
}

void TCommParams::AddParam(std::unique_ptr<TCommParam> param) {
  params_.push_back(std::move(param));
  Changed();
}

void TCommParams::CreateIntegerParam(std::string_view name, int32_t value) {
  AddParam(std::make_unique<TCommParamInteger>(name, value));
}
void TCommParams::CreateCardinalParam(std::string_view name, uint32_t value) {
  AddParam(std::make_unique<TCommParamCardinal>(name, value));
}
void TCommParams::CreateInt64Param(std::string_view name, int64_t value) {
  AddParam(std::make_unique<TCommParamInt64>(name, value));
}
void TCommParams::CreateSingleParam(std::string_view name, float value) {
  AddParam(std::make_unique<TCommParamSingle>(name, value));
}
void TCommParams::CreateDoubleParam(std::string_view name, double value) {
  AddParam(std::make_unique<TCommParamDouble>(name, value));
}
void TCommParams::CreateDateTimeParam(std::string_view name, TDateTime value) {
  AddParam(std::make_unique<TCommParamDateTime>(name, value));
}
void TCommParams::CreateBooleanParam(std::string_view name, bool value) {
  AddParam(std::make_unique<TCommParamBoolean>(name, value));
}
void TCommParams::CreateAnsiStringParam(std::string_view name, AnsiString value) {
  AddParam(std::make_unique<TCommParamAnsiString>(name, std::move(value)));
}
void TCommParams::CreateStringParam(std::string_view name, std::string_view value) {
  AddParam(std::make_unique<TCommParamString>(name, value));
}
void TCommParams::CreateBytesParam(std::string_view name, TBytes value) {
  AddParam(std::make_unique<TCommParamBytes>(name, std::move(value)));
}
void TCommParams::CreateBytesParam(std::string_view name, std::span<const uint8_t> value) {
  AddParam(std::make_unique<TCommParamBytes>(name, value));
}

// Lists shorter than kIndexFrom are checked pair by pair with TextEquals and keep no index. Longer
// lists fill index_, whose keys view the names held in params_. A duplicate throws EDuplicateParam
// either way.
void TCommParams::RebuildIndex() {
  index_.clear();
  if (params_.size() < kIndexFrom) {
    for (size_t i = 0; i < params_.size(); ++i) {
      for (size_t j = i + 1; j < params_.size(); ++j) {
        // Stays unchecked: every later lookup in this block fails the same way.
        if (TextEquals(params_[i]->Name, params_[j]->Name)) throw EDuplicateParam();
      }
    }
  } else {
    for (const auto& p : params_) {
      if (!index_.emplace(std::string_view(p->Name), p.get()).second) throw EDuplicateParam();
    }
  }
  // Set only after the check passes, so after a throw every later lookup rebuilds and throws
  // again.
  indexValid_ = true;
}

TCommParam* TCommParams::LocateParam(std::string_view name) {
  // The check runs before the search, so a list with duplicate names fails every lookup.
  if (!indexValid_) RebuildIndex();
  name = CutName(name);
  if (params_.size() < kIndexFrom) {
    for (const auto& p : params_) {
      if (TextEquals(p->Name, name)) return p.get();
    }
    return nullptr;
  }
  // The map search is used only when RebuildIndex has filled index_, that is for lists of at least
  // kIndexFrom.
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

template <class P>
P* TCommParams::LocateTyped(std::string_view name, bool useDefaultOnException) {
  TCommParam* p = LocateParam(name);
  if (p == nullptr) {
    if (useDefaultOnException) return nullptr;
    throw EParamNotFound();
  }
  // Exactly the method's class: each class has its own type id and none is derived from.
  if (p->GetParamType() != P::kType) {
    if (useDefaultOnException) return nullptr;
    throw EInvalidParamType();
  }
  return static_cast<P*>(p);
}

int32_t TCommParams::ReadIntegerParam(std::string_view name, bool useDefault, int32_t def) {
  auto* p = LocateTyped<TCommParamInteger>(name, useDefault);
  return p ? p->Data : def;
}
uint32_t TCommParams::ReadCardinalParam(std::string_view name, bool useDefault, uint32_t def) {
  auto* p = LocateTyped<TCommParamCardinal>(name, useDefault);
  return p ? p->Data : def;
}
int64_t TCommParams::ReadInt64Param(std::string_view name, bool useDefault, int64_t def) {
  auto* p = LocateTyped<TCommParamInt64>(name, useDefault);
  return p ? p->Data : def;
}
float TCommParams::ReadSingleParam(std::string_view name, bool useDefault, float def) {
  auto* p = LocateTyped<TCommParamSingle>(name, useDefault);
  return p ? p->Data : def;
}
double TCommParams::ReadDoubleParam(std::string_view name, bool useDefault, double def) {
  auto* p = LocateTyped<TCommParamDouble>(name, useDefault);
  return p ? p->Data : def;
}
TDateTime TCommParams::ReadDateTimeParam(std::string_view name, bool useDefault, TDateTime def) {
  auto* p = LocateTyped<TCommParamDateTime>(name, useDefault);
  return p ? p->Data : def;
}
bool TCommParams::ReadBooleanParam(std::string_view name, bool useDefault, bool def) {
  auto* p = LocateTyped<TCommParamBoolean>(name, useDefault);
  return p ? p->Data : def;
}
AnsiString TCommParams::ReadAnsiStringParam(std::string_view name, bool useDefault, const AnsiString& def) {
  auto* p = LocateTyped<TCommParamAnsiString>(name, useDefault);
  return p ? p->Data : def;
}
String TCommParams::ReadStringParam(std::string_view name, bool useDefault, std::string_view def) {
  auto* p = LocateTyped<TCommParamString>(name, useDefault);
  return p ? p->Data : String(def);
}
TBytes TCommParams::ReadBytesParam(std::string_view name, bool useDefault, const TBytes& def) {
  auto* p = LocateTyped<TCommParamBytes>(name, useDefault);
  if (p == nullptr) return def;
  // Copies the parameter's bytes, owned or borrowed, into a new TBytes.
  auto d = p->Data();
  return TBytes(d.begin(), d.end());
}
// The span views the parameter's storage, or the borrowed input. It is valid only while both the
// list entry and any borrowed buffer live.
std::span<const uint8_t> TCommParams::ReadBytesView(std::string_view name, bool useDefault) {
  auto* p = LocateTyped<TCommParamBytes>(name, useDefault);
  return p ? p->Data() : std::span<const uint8_t>{};
}

size_t TCommParams::GetSerializedSize() const {
  // A valid cache already holds exactly the serialized bytes.
  if (cacheValid_) return cache_.size();
  // For example, two parameters with names of 3 and 5 bytes and values of 4 and 10 bytes: 5 + 2 *
  // 6 + 8 + 14 = 39 bytes.
  size_t total = kBlockHeaderSize + kEntryOverhead * params_.size();
  for (const auto& p : params_) total += p->Name.size() + p->GetDataSize();
  return total;
}

// `out` must hold GetSerializedSize() bytes, and the writes below fill all of them.
void TCommParams::SerializeInto(uint8_t* out) const {
  if (cacheValid_) {
    std::memcpy(out, cache_.data(), cache_.size());
    return;
  }
  uint8_t* w = out;
  *w++ = kBlockVersion;
  PutU32(w, static_cast<uint32_t>(params_.size()));
  w += 4;
  for (const auto& p : params_) {
    const size_t nameLen = p->Name.size();
    *w++ = static_cast<uint8_t>(nameLen);
    std::memcpy(w, p->Name.data(), nameLen);
    w += nameLen;
    *w++ = p->GetParamType();
    const size_t dataSize = p->GetDataSize();
    PutU32(w, static_cast<uint32_t>(dataSize));
    w += 4;
    // The buffer has exactly GetDataSize() bytes left for this value.
    p->WriteData(w, dataSize);
    w += dataSize;
  }
}

TBytes TCommParams::ToBytes() const {
  TBytes bytes(GetSerializedSize());  // TBytes does not zero what it allocates
  SerializeInto(bytes.data());
  return bytes;
}

// The returned reference stays valid until the next change to the list.
const TBytes& TCommParams::Serialize() {
  if (!cacheValid_) {
    cache_ = ToBytes();
    cacheValid_ = true;
  }
  return cache_;
}

bool TCommParams::Deserialize(const uint8_t* data, size_t len) { return DeserializeImpl(data, len, false); }

bool TCommParams::DeserializeBorrowed(const uint8_t* data, size_t len) { return DeserializeImpl(data, len, true); }

bool TCommParams::DeserializeLeading(const uint8_t* data, size_t len) { return DeserializeImpl(data, len, false, true); }

bool TCommParams::DeserializeImpl(const uint8_t* data, size_t len, bool borrow, bool leading) {
  // Clearing first means every failure below leaves an empty list.
  ClearParams();
  if (len < kBlockHeaderSize || data[0] != kBlockVersion) return false;
  // Read as signed, so a count of 2^31 or more comes out negative and is refused.
  const auto announced = static_cast<int32_t>(GetU32(data + 1));
  // Every entry takes kEntryOverhead bytes at least: a Count the bytes cannot hold, or one
  // over the budget of the input being read, is refused before anything is allocated, and
  // within those bounds the list is sized once. A block cut short reads what it holds.
  const size_t fits = (len - kBlockHeaderSize) / kEntryOverhead;
  const int32_t count = leading && announced >= 0 ? int32_t(std::min(size_t(announced), fits)) : announced;
  if (count < 0 || size_t(count) > fits || !DrawParamBudget(count)) return false;
  params_.reserve(size_t(count));

  int32_t read = 0;
  size_t pos = kBlockHeaderSize;
  TRawEntry entry;
  // Leading reads stop after `count` entries and leave any bytes after them unread. Other reads
  // continue until NextEntry finds no whole entry.
  while (!(leading && read == count) && NextEntry(data, len, pos, entry)) {
    auto param = NewParamOfType(entry.Type, entry.Name);
    // An unknown type, or a value too short for its type, ends reading. A non-leading read then
    // fails, because read != count.
    if (!param) break;
    // A borrowed value points into `data`, which must outlive the list.
    if (borrow && entry.Type == ptBytes) {
      static_cast<TCommParamBytes*>(param.get())->Borrow(entry.Value, entry.Size);
    } else if (!param->ReadData(entry.Value, entry.Size)) {
      break;
    }
    params_.push_back(std::move(param));
    ++read;
    if (read > count) break;  // more entries than announced: rejected below anyway
  }
  // Invalidates the index and cache for the list just read.
  Changed();
  // A leading read keeps whatever entries it decoded, even fewer than count; any other read must
  // match the count exactly.
  if (read != count && !leading) {
    ClearParams();
    return false;
  }
  return true;
}

// Scans a raw block without building parameters and returns a view into `data` of the longest
// value under `name`. An empty span comes back when the header is bad, the count exceeds
// maxEntries or nothing matches.
std::span<const uint8_t> TCommParams::LongestRawValue(const uint8_t* data, size_t len, std::string_view name,
                                                      uint64_t maxEntries) {
  std::span<const uint8_t> longest;
  if (len < kBlockHeaderSize || data[0] != kBlockVersion) return longest;
  const uint32_t count = GetU32(data + 1);
  if (count > maxEntries) return longest;
  name = CutName(name);
  size_t pos = kBlockHeaderSize;
  TRawEntry entry;
  for (uint32_t i = 0; i < count && NextEntry(data, len, pos, entry); ++i) {
    // The strict comparison keeps the first of equally long values, and a zero-length value is
    // never chosen.
    if (entry.Size > longest.size() && TextEquals(entry.Name, name)) longest = {entry.Value, entry.Size};
  }
  return longest;
}

void TCommParams::DottedParamPrefix(std::string& prefix) const {
  // Adds a dot only when DottedNames is set and the prefix is not empty.
  if (DottedNames && !prefix.empty()) prefix += '.';
}

}  // namespace ostravix

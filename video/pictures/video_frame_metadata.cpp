/*
 * Reads the metadata block in front of a frame into a list of typed items. ParseVideoFrameMetadata
 * checks the header and hands the payload to Load. Load reads the items one at a time through
 * LoadItem and builds each one with CreateMetadata. Clear parks up to kMaxSpareItems removed
 * items, and Append takes one back when its dynamic type matches, resetting it first.
 */
#include "video/pictures/video_frame_metadata.h"

#include <cstring>
#include <typeinfo>

namespace ostravix {
namespace {

// Cleared items kept for reuse; a frame rarely carries more than one or two.
constexpr size_t kMaxSpareItems = 4;

// High byte first: 0x01, 0x02 gives 258.
uint16_t ReadBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

bool TVideoFrameMetadata::LoadFromData(const uint8_t*, int32_t) { return true; }

bool TVideoFrameMetadataPelcoOpteraDewarpInfo::LoadFromData(const uint8_t* Data, int32_t Len) {
  DewarpInfo.assign(reinterpret_cast<const char*>(Data), static_cast<size_t>(Len));
  for (char& c : DewarpInfo) {
    // Works per byte, so a two-byte UTF-8 character becomes two '?'.
    if (static_cast<unsigned char>(c) > 127) c = '?';
  }
  return true;
}

TBytes TVideoFrameMetadataPelcoOpteraDewarpInfo::SaveToData() const {
  // DewarpInfo is UTF-8: each character outside ASCII (its lead byte) becomes one '?'.
  TBytes data;
  data.reserve(DewarpInfo.size());
  for (unsigned char c : DewarpInfo) {
    // Bytes 0x80..0xBF are UTF-8 continuation bytes and produce nothing, so each multi-byte
    // character yields exactly one '?'.
    if (c < 0x80) {
      data.push_back(c);
    } else if (c >= 0xC0) {
      data.push_back('?');
    }
  }
  return data;
}

TVideoFrameMetadata* TVideoFrameMetadataList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[static_cast<size_t>(Index)].get();
}

void TVideoFrameMetadataList::Clear() {
  for (auto& item : items_) {
    // Items beyond the cap are not moved and are destroyed by the clear below.
    if (spare_.size() < kMaxSpareItems) spare_.push_back(std::move(item));
  }
  items_.clear();
}

template <class T>
TVideoFrameMetadata* TVideoFrameMetadataList::Append() {
  std::unique_ptr<TVideoFrameMetadata> item;
  for (auto it = spare_.begin(); it != spare_.end(); ++it) {
    const TVideoFrameMetadata& spare = **it;
    // Matching is on the exact dynamic type, so a spare of another item class is never handed out
    // as T.
    if (typeid(spare) == typeid(T)) {
      item = std::move(*it);
      // The iterator is invalid after erase, which is why the loop breaks straight after.
      spare_.erase(it);
      // Without this, a reused item would keep the previous frame's data.
      item->ResetForReuse();
      break;
    }
  }
  if (!item) item = std::make_unique<T>();
  items_.push_back(std::move(item));
  return items_.back().get();
}

TVideoFrameMetadata* TVideoFrameMetadataList::CreateMetadata(TVideoFrameMetadataType MetadataType) {
  switch (MetadataType) {
    case fmFrameInterlace:
      return Append<TVideoFrameMetadataFrameInterlace>();
    case fmPelcoOpteraDewarpInfo:
      return Append<TVideoFrameMetadataPelcoOpteraDewarpInfo>();
    case fmNone:
      break;
  }
  return nullptr;
}

bool TVideoFrameMetadataList::LoadItem(const uint8_t* Data, int32_t Len, int32_t& Position) {
  if (Len - Position < 3) return false;
  const auto type = static_cast<TVideoFrameMetadataType>(Data[Position]);
  const int32_t length = ReadBigEndian16(Data + Position + 1);
  Position += 3;
  // The check runs after Position has moved past the item header, so it compares the data length
  // with the bytes actually left.
  if (length > Len - Position) return false;
  TVideoFrameMetadata* item = CreateMetadata(type);
  if (!item || !item->LoadFromData(Data + Position, length)) return false;
  Position += length;
  return true;
}

bool TVideoFrameMetadataList::Load(int32_t ItemCount, const uint8_t* Data, int32_t Len) {
  Clear();
  int32_t position = 0;
  for (int32_t i = 0; i < ItemCount; ++i) {
    if (!LoadItem(Data, Len, position)) {
      // Items read before the bad one are dropped too.
      Clear();
      return false;
    }
  }
  return true;
}

int32_t ParseVideoFrameMetadata(const uint8_t* Data, int32_t Len, TVideoFrameMetadataList* List) {
  if (!List) return 0;
  List->Clear();
  // A frame shorter than a header answers 0, not -1.
  if (!Data || Len < kVideoFrameMetadataHeaderSize) return 0;
  if (std::memcmp(Data, kVideoFrameMetadataMagic, sizeof kVideoFrameMetadataMagic) != 0) return -1;
  const int32_t itemCount = ReadBigEndian16(Data + 4);
  const int32_t payloadLength = ReadBigEndian16(Data + 6);
  // A frame too short for the stated payload also means no block: a length of 100 with 42 bytes
  // behind the header answers 0.
  if (payloadLength > Len - kVideoFrameMetadataHeaderSize) return 0;
  if (!List->Load(itemCount, Data + kVideoFrameMetadataHeaderSize, payloadLength)) return -1;
  return kVideoFrameMetadataHeaderSize + payloadLength;
}

}  // namespace ostravix

// The metadata block a sending video server may put in front of a compressed frame, and
// its items. Layout (multi-byte numbers big-endian; see docs/protocol.md):
//
//   D5 FF 5A DA | item count (2) | payload length (2) | payload
//   item: type (1) | data length (2) | data
//
// Payload bytes behind the last counted item are skipped with the block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/serialization/enum_names.h"
#include "core/base/types.h"

namespace ostravix {

QRV_ENUM(TVideoFrameMetadataType, uint8_t, fmNone, fmFrameInterlace, fmPelcoOpteraDewarpInfo);

constexpr uint8_t kVideoFrameMetadataMagic[4] = {0xD5, 0xFF, 0x5A, 0xDA};
constexpr int32_t kVideoFrameMetadataHeaderSize = 8;

class TVideoFrameMetadata {
public:
  TVideoFrameMetadata() = default;
  virtual ~TVideoFrameMetadata() = default;
  TVideoFrameMetadata(const TVideoFrameMetadata&) = delete;
  TVideoFrameMetadata& operator=(const TVideoFrameMetadata&) = delete;

  virtual TVideoFrameMetadataType GetMetadataType() const { return fmNone; }
  // Takes the item's data; the base accepts anything.
  virtual bool LoadFromData(const uint8_t* Data, int32_t Len);
  virtual TBytes SaveToData() const { return {}; }

protected:
  friend class TVideoFrameMetadataList;
  // Makes a kept item as a new one is, before the list hands it out again.
  virtual void ResetForReuse() {}
};

// The picture holds its two fields stacked (top field above): it must be woven. Any data
// the item carries is ignored.
class TVideoFrameMetadataFrameInterlace : public TVideoFrameMetadata {
public:
  TVideoFrameMetadataType GetMetadataType() const override { return fmFrameInterlace; }
};

// A dewarp information text of a panoramic camera, kept and not used further.
class TVideoFrameMetadataPelcoOpteraDewarpInfo : public TVideoFrameMetadata {
public:
  TVideoFrameMetadataType GetMetadataType() const override { return fmPelcoOpteraDewarpInfo; }
  // The data as ASCII text: a byte above 127 becomes '?', as an ASCII decoder gives it.
  bool LoadFromData(const uint8_t* Data, int32_t Len) override;
  // The text's ASCII bytes, '?' for any other character.
  TBytes SaveToData() const override;

  String DewarpInfo;

protected:
  void ResetForReuse() override { DewarpInfo.clear(); }
};

// The items of one frame's block, in the order read. Cleared items are kept for the next
// frames (a few of them), so a stream whose frames all carry a block allocates nothing per
// frame.
class TVideoFrameMetadataList {
public:
  TVideoFrameMetadataList() = default;
  TVideoFrameMetadataList(const TVideoFrameMetadataList&) = delete;
  TVideoFrameMetadataList& operator=(const TVideoFrameMetadataList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Null when Index is outside 0 .. Count - 1.
  TVideoFrameMetadata* Items(int32_t Index) const;
  void Clear();
  // Appends a new item of a known type (fmFrameInterlace, fmPelcoOpteraDewarpInfo) and
  // returns it, owned by the list; null for any other type.
  TVideoFrameMetadata* CreateMetadata(TVideoFrameMetadataType MetadataType);
  // Clears the list and reads ItemCount items from Data[0..Len). False, leaving the list
  // empty, when an item's header or data runs past Len, its type is unknown, or it refuses
  // its data.
  bool Load(int32_t ItemCount, const uint8_t* Data, int32_t Len);

private:
  template <class T>
  TVideoFrameMetadata* Append();
  // Reads the item at Position and moves Position behind it.
  bool LoadItem(const uint8_t* Data, int32_t Len, int32_t& Position);

  std::vector<std::unique_ptr<TVideoFrameMetadata>> items_;
  std::vector<std::unique_ptr<TVideoFrameMetadata>> spare_;
};

// Reads the block at the start of a frame into List (cleared first unless null). Answers
// the bytes the block occupies (8 + payload length), which the caller skips; 0 when List is
// null, Len is below 8 or the payload would run past Len (no block: nothing skipped); -1
// when the magic differs or an item is bad (nothing skipped). List is empty after 0 or -1.
int32_t ParseVideoFrameMetadata(const uint8_t* Data, int32_t Len, TVideoFrameMetadataList* List);

}  // namespace ostravix

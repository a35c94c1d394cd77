/*
 * Encodes and decodes a list of playback timeline items as one TCommParams block. "CO" holds the
 * item count, and the recording at position p is a nested block under "REC<p+1>" holding its type,
 * media kind, frame type and start and end times. On decode, positions without a readable
 * recording entry are set to nullptr and the result is false. Assign copies a recording from
 * another item and raises on a class mismatch; the base Assign does nothing. Compression, when
 * asked for, wraps the whole block.
 */
#include "model/playback/playback_timeline.h"

#include <exception>
#include <string>

#include "core/base/compression.h"
#include "core/base/exceptions.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/entry_count.h"
#include "model/registration/registration_params.h"

namespace ostravix {
namespace {

// The only item kind the block knows.
constexpr int32_t kRecordingItemType = 1;

// Entry names are one-based: position 0 becomes "REC1".
std::string ItemName(size_t position) { return "REC" + std::to_string(position + 1); }

TBytes EncodeRecording(const TPlaybackTimelineRecordingData& item) {
  TCommParams block;
  block.CreateIntegerParam("TP", kRecordingItemType);
  // The media kind is written as an Integer and read back through ReadEnumParam.
  block.CreateIntegerParam("MK", item.MediaKind);
  block.CreateIntegerParam("FT", item.FrameType);
  block.CreateDateTimeParam("ST", item.StartTime);
  block.CreateDateTimeParam("ET", item.EndTime);
  return block.ToBytes();
}

// The recording in the entry name of the timeline block; nullptr when it holds none (see
// the header). Each entry fails on its own, whatever is wrong with it.
std::unique_ptr<TPlaybackTimelineData> DecodeRecording(TCommParams& timeline, const std::string& name) {
  try {
    const std::span<const uint8_t> bytes = timeline.ReadBytesView(name, true);
    // An absent entry reads as empty bytes and gives nullptr, as an unknown TP does.
    if (bytes.empty()) return nullptr;
    TCommParams block;
    block.DeserializeBorrowed(bytes.data(), bytes.size());
    // A missing TP raises; the catch below turns that into nullptr.
    if (block.ReadIntegerParam("TP") != kRecordingItemType) return nullptr;
    auto item = std::make_unique<TPlaybackTimelineRecordingData>();
    item->MediaKind = ReadEnumParam<TMediaKind>(block, "MK");
    item->FrameType = block.ReadIntegerParam("FT");
    item->StartTime = block.ReadDateTimeParam("ST");
    item->EndTime = block.ReadDateTimeParam("ET");
    return item;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

void TPlaybackTimelineData::Assign(const TPlaybackTimelineData&) {}

void TPlaybackTimelineRecordingData::Assign(const TPlaybackTimelineData& data) {
  const auto* source = dynamic_cast<const TPlaybackTimelineRecordingData*>(&data);
  if (source == nullptr) throw Exception("Unsupported data class");
  MediaKind = source->MediaKind;
  FrameType = source->FrameType;
  StartTime = source->StartTime;
  EndTime = source->EndTime;
}

TBytes EncodeTimelineDataList(const TPlaybackTimelineDataList& data, bool compress) {
  TCommParams block;
  // The count covers every item, recordings or not. For [recording, other, recording], CO is 3 and
  // only REC1 and REC3 are written, so decoding puts nullptr at position 1 and returns false.
  block.CreateIntegerParam("CO", static_cast<int32_t>(data.size()));
  for (size_t p = 0; p < data.size(); ++p) {
    const auto* recording = dynamic_cast<const TPlaybackTimelineRecordingData*>(data[p].get());
    if (recording != nullptr) block.CreateBytesParam(ItemName(p), EncodeRecording(*recording));
  }
  const TBytes bytes = block.ToBytes();
  return compress ? CompressBytes(bytes) : bytes;
}

bool DecodeTimelineDataList(std::span<const uint8_t> bytes, TPlaybackTimelineDataList& data, bool decompress) {
  data.clear();
  // inflated must live for the whole function, because raw and the block read from it view its
  // bytes.
  const TBytes inflated = decompress ? DecompressBytes(bytes) : TBytes{};
  const std::span<const uint8_t> raw = decompress ? std::span<const uint8_t>(inflated) : bytes;
  TCommParams block;
  block.DeserializeBorrowed(raw.data(), raw.size());
  try {
    // Sized from the count before any entry is read: bounded by the entries the block has.
    data.resize(static_cast<size_t>(ReadEntryCount(block, "CO", true)));
  } catch (const std::exception&) {
    // A count that cannot be read returns false, with data left empty by the clear above.
    return false;
  }
  // Every position is decoded even after one fails. The list keeps the good items, holds nullptr
  // where an entry was absent or bad, and all reports whether every position decoded.
  bool all = true;
  for (size_t p = 0; p < data.size(); ++p) {
    data[p] = DecodeRecording(block, ItemName(p));
    if (data[p] == nullptr) all = false;
  }
  return all;
}

}  // namespace ostravix

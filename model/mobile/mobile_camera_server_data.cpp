/*
 * Gives the two wrapper records their byte form. Writing saves each part into one field-list block
 * and returns its bytes. Reading starts from the defaults and reads each part out of its own
 * nested Bytes field.
 */
#include "model/mobile/mobile_camera_server_data.h"

#include <exception>
#include <string_view>

#include "model/events/block_bytes.h"

namespace ostravix {
namespace {

// The wrappers are the field-list blocks of their parts; only their reads differ.
template <class R>
TBytes WrapperBytes(const R& record) {
  try {
    TCommParams block;
    // A failed save yields the same empty bytes as an exception, so callers see a single failure
    // value.
    if (!SaveRecordParams(record, block)) return {};
    return block.ToBytes();
  } catch (const std::exception&) {
    return {};
  }
}

template <class R>
bool ReadPart(TCommParams& block, std::string_view name, R& part) {
  return DeserializeRecord(part, block.ReadBytesView(name, true));
}

}  // namespace

TBytes TMobileCameraServerConfigData::Serialize() const { return WrapperBytes(*this); }

bool TMobileCameraServerConfigData::Deserialize(std::span<const uint8_t> Data) {
  // Resetting first means parts that are never reached keep their defaults, not values from an
  // earlier read.
  SetDefaults();
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [&](TCommParams& block) {
    // The && chain stops at the first part that fails to read, leaving the later parts untouched.
    return ReadPart(block, "General", General) && ReadPart(block, "Network", Network) &&
           ReadPart(block, "Streaming", Streaming) && ReadPart(block, "Advanced", Advanced);
  });
}

TBytes TMobileDeviceData::Serialize() const { return WrapperBytes(*this); }

bool TMobileDeviceData::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed,
                   [&](TCommParams& block) { return ReadPart(block, "General", General); });
}

}  // namespace ostravix

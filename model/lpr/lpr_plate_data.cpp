/*
 * Writes an imported plate as one parameter block holding two Bytes entries, the plate's own block
 * and the string array of its lists. Reading goes in the same order and stops at the first part
 * that fails.
 */
#include "model/lpr/lpr_plate_data.h"

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"

namespace ostravix {

TBytes TLPRPlateImportFromFileData::Serialize() const {
  TCommParams block;
  block.CreateBytesParam("PlateData", PlateData.Serialize());
  block.CreateBytesParam("Lists", Lists.Serialize());
  return block.ToBytes();
}

bool TLPRPlateImportFromFileData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::MustParse, [this](TCommParams& block) {
    if (!PlateData.Deserialize(block.ReadBytesView("PlateData", true))) return false;
    return Lists.Deserialize(block.ReadBytesView("Lists", true));
  });
}

}  // namespace ostravix

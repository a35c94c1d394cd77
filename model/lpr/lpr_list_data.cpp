/*
 * Writes and reads one plate list as a block and writes lists of them. The choice of carrying
 * plates and masks is passed per call or remembered by the list.
 */
#include "model/lpr/lpr_list_data.h"

#include <exception>

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"

namespace ostravix {

TBytes TLPRListData::Serialize(bool All) const {
  return BlockBytesOrEmpty([&](TCommParams& block) {
    block.CreateStringParam("NA", Name);
    block.CreateStringParam("DE", Description);
    block.CreateIntegerParam("CR", Color);
    // This only leaves the lambda, so without All the block still holds the three leading keys.
    if (!All) return;
    block.CreateBytesParam("LP", LicensePlates.Serialize());
    block.CreateBytesParam("MA", Masks.Serialize());
  });
}

bool TLPRListData::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    Name = block.ReadStringParam("NA", true);
    Description = block.ReadStringParam("DE", true);
    Color = block.ReadIntegerParam("CR");
    // Checking existence first leaves the arrays empty when a block was written without plates and
    // masks.
    if (block.ParamExists("LP")) LicensePlates.Deserialize(block.ReadBytesView("LP", true));
    if (block.ParamExists("MA")) Masks.Deserialize(block.ReadBytesView("MA", true));
    return true;
  });
}

TBytes TLPRListDataList::Serialize(bool All) {
  // Set before calling the base Serialize, which reaches SaveParams and SerializeItem, both
  // reading the remembered flag.
  withPlatesAndMasks_ = All;
  return Serialize();
}

TBytes TLPRListDataList::SerializeWith(bool All) const {
  return BlockBytesOrEmpty([&](TCommParams& block) { SaveParamsWith(block, All); });
}

bool TLPRListDataList::SaveParamsWith(TCommParams& params, bool All) const {
  try {
    params.CreateIntegerParam("CO", Count());
    // The count comes first, then each item under its indexed name, each written with the same
    // All.
    for (int i = 0; i < Count(); ++i) params.CreateBytesParam(list_detail::ItemName(i), Items(i).Serialize(All));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix

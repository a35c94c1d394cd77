/*
 * Writes and reads plate categories as keyed parameter blocks: advanced settings go into their
 * owner's block under prefixed keys, each category is its own block, and a group stores a count
 * and then each category's block as a Bytes parameter. Loading a group reads the count, sizes the
 * vector from it, then loads each entry by its indexed key.
 */
#include "model/lpr/lpr_plate_categories.h"

#include <string>

#include "core/serialization/entry_count.h"
#include "model/events/block_bytes.h"

namespace ostravix {
namespace {

// Builds the flat key for the advanced settings: prefix "Advanced" and name "PlateCodeStartPos"
// give "AdvancedPlateCodeStartPos".
std::string Prefixed(std::string_view prefix, std::string_view name) {
  std::string key(prefix);
  key += name;
  return key;
}

// Index 2 gives "Category2"; saving and loading both name entries through here, so their keys
// match.
std::string CategoryName(size_t index) { return "Category" + std::to_string(index); }

}  // namespace

void TLPRPlateCategoryAdvanced::Serialize(std::string_view Prefix, TCommParams& Params) const {
  Params.CreateBooleanParam(Prefixed(Prefix, "ActivatePlateCodeExtraction"), ActivatePlateCodeExtraction);
  Params.CreateIntegerParam(Prefixed(Prefix, "PlateCodeStartPos"), PlateCodeStartPos);
  Params.CreateIntegerParam(Prefixed(Prefix, "PlateCodeCharCount"), PlateCodeCharCount);
}

void TLPRPlateCategoryAdvanced::Deserialize(std::string_view Prefix, TCommParams& Params) {
  // Resetting first makes each read's fallback the default rather than a previous load's value: an
  // absent "PlateCodeStartPos" yields 1 even on an object loaded before.
  SetDefaults();
  ActivatePlateCodeExtraction =
      Params.ReadBooleanParam(Prefixed(Prefix, "ActivatePlateCodeExtraction"), true, ActivatePlateCodeExtraction);
  PlateCodeStartPos = Params.ReadIntegerParam(Prefixed(Prefix, "PlateCodeStartPos"), true, PlateCodeStartPos);
  PlateCodeCharCount = Params.ReadIntegerParam(Prefixed(Prefix, "PlateCodeCharCount"), true, PlateCodeCharCount);
}

TBytes TLPRPlateCategoryData::Serialize() const {
  TCommParams block;
  block.CreateStringParam("ID", ID);
  block.CreateStringParam("Value", Value);
  Advanced.Serialize("Advanced", block);
  return block.ToBytes();
}

bool TLPRPlateCategoryData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::MustParse, [this](TCommParams& block) {
    ID = block.ReadStringParam("ID");
    Value = block.ReadStringParam("Value");
    Advanced.Deserialize("Advanced", block);
    return true;
  });
}

TBytes TLPRPlateCategoryGroupData::Serialize() const {
  TCommParams block;
  block.CreateStringParam("Name", Name);
  block.CreateStringParam("Description", Description);
  // The count is written before the entries so that a reader can size its vector before it reads
  // any "Category<i>" key.
  block.CreateIntegerParam("CategoryCount", static_cast<int32_t>(Categories.size()));
  for (size_t i = 0; i < Categories.size(); ++i) block.CreateBytesParam(CategoryName(i), Categories[i].Serialize());
  return block.ToBytes();
}

bool TLPRPlateCategoryGroupData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::MustParse, [this](TCommParams& block) {
    Name = block.ReadStringParam("Name");
    Description = block.ReadStringParam("Description");
    // Checked before sizing: each category is a parameter of the same block.
    const int32_t count = ReadEntryCount(block, "CategoryCount", true, 0);
    // assign drops every old entry, so categories from an earlier load never mix with the new
    // ones.
    Categories.assign(static_cast<size_t>(count), TLPRPlateCategoryData{});
    for (size_t i = 0; i < Categories.size(); ++i) {
      Categories[i].Deserialize(block.ReadBytesView(CategoryName(i), true));
    }
    return true;
  });
}

}  // namespace ostravix

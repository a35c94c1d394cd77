/*
 * Writes and reads the engine's recognition records as nested parameter blocks. A recognition
 * holds a coordinates block and a characters block, and the characters block holds a count and
 * numbered character blocks. Every writer goes through BlockBytesOrEmpty. Every reader first
 * resets its record, reads the scalars, and reads the nested blocks last, and the nested result
 * becomes the record's result. Coordinates and characters demand a parseable block, while the
 * recognition and its character list treat malformed bytes as an empty block.
 */
#include "model/lpr/lpr_recognition.h"

#include <string>

#include "core/serialization/comm_params.h"
#include "core/serialization/entry_count.h"
#include "model/events/block_bytes.h"
#include "model/lpr/lpr_block_reads.h"

namespace ostravix {
namespace {

// The block an absent "CRD" stands for: the zeroed coordinates.
std::span<const uint8_t> ZeroCoordinatesBlock() {
  // Built once, on first use, from a default record, so an absent "CRD" parses as the same eight
  // zero Integers that a default record writes.
  static const TBytes block = TLPRCoordinates{}.Serialize();
  return block;
}

// Numbered from 1 so the last name matches the count: with three characters, indices 0 to 2 give
// "CHR1" to "CHR3".
std::string CharName(size_t index) { return "CHR" + std::to_string(index + 1); }

}  // namespace

TBytes TLPRCoordinates::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateIntegerParam("X1", X1);
    p.CreateIntegerParam("Y1", Y1);
    p.CreateIntegerParam("X2", X2);
    p.CreateIntegerParam("Y2", Y2);
    p.CreateIntegerParam("X3", X3);
    p.CreateIntegerParam("Y3", Y3);
    p.CreateIntegerParam("X4", X4);
    p.CreateIntegerParam("Y4", Y4);
  });
}

bool TLPRCoordinates::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadBlock(Data, TBlockForm::MustParse, [&](TCommParams& block) {
    X1 = block.ReadIntegerParam("X1", true);
    Y1 = block.ReadIntegerParam("Y1", true);
    X2 = block.ReadIntegerParam("X2", true);
    Y2 = block.ReadIntegerParam("Y2", true);
    X3 = block.ReadIntegerParam("X3", true);
    Y3 = block.ReadIntegerParam("Y3", true);
    X4 = block.ReadIntegerParam("X4", true);
    Y4 = block.ReadIntegerParam("Y4", true);
    return true;
  });
}

TBytes TLPRPlateChar::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    // "CRD" is written first but read last in Deserialize; the reader looks keys up by name, so
    // their order in the block does not matter.
    p.CreateBytesParam("CRD", Coordinates.Serialize());
    p.CreateIntegerParam("BCK", BackgroundColor);
    p.CreateIntegerParam("CLR", Color);
    p.CreateIntegerParam("COD", Code);
    p.CreateIntegerParam("CNF", Confidence);
  });
}

bool TLPRPlateChar::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadBlock(Data, TBlockForm::MustParse, [&](TCommParams& block) {
    BackgroundColor = block.ReadIntegerParam("BCK", true);
    Color = block.ReadIntegerParam("CLR", true);
    Code = block.ReadIntegerParam("COD", true);
    Confidence = block.ReadIntegerParam("CNF", true);
    // Falling back to the zero block keeps an absent "CRD" True. Empty bytes would fail here under
    // MustParse.
    return Coordinates.Deserialize(BytesViewOr(block, "CRD", ZeroCoordinatesBlock()));
  });
}

TBytes TLPRCustomLicensePlateData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    p.CreateStringParam("LicensePlate", LicensePlate);
    p.CreateBytesParam("CRD", Coordinates.Serialize());
    p.CreateIntegerParam("BCK", BackgroundColor);
    p.CreateIntegerParam("CLR", Color);
    p.CreateIntegerParam("TYP", PlateType);
    p.CreateBytesParam("CHR", SerializeChars());
    p.CreateStringParam("COU", Country);
    p.CreateIntegerParam("SPD", Speed);
    p.CreateStringParam("DBD", DatabaseData);
    p.CreateStringParam("VTY", VehicleType);
    p.CreateStringParam("VMD", VehicleModel);
    p.CreateStringParam("VYR", VehicleYear);
    p.CreateStringParam("MAN", Manufacturer);
    p.CreateIntegerParam("VCO", VehicleColor);
  });
}

bool TLPRCustomLicensePlateData::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  // With EmptyIfMalformed, garbage bytes still run the lambda on an empty block. Every scalar then
  // takes its default, "CRD" and "CHR" are absent and both load True, so the result is True with
  // an empty plate text.
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [&](TCommParams& block) {
    LicensePlate = block.ReadStringParam("LicensePlate", true);
    // Each read falls back to the value SetDefaults just set, so an absent "VCO" leaves
    // VehicleColor at -1 and an absent "COU" leaves Country empty.
    BackgroundColor = block.ReadIntegerParam("BCK", true, BackgroundColor);
    Color = block.ReadIntegerParam("CLR", true, Color);
    PlateType = block.ReadIntegerParam("TYP", true, PlateType);
    Country = block.ReadStringParam("COU", true, Country);
    Speed = block.ReadIntegerParam("SPD", true, Speed);
    VehicleType = block.ReadStringParam("VTY", true, VehicleType);
    VehicleModel = block.ReadStringParam("VMD", true, VehicleModel);
    VehicleYear = block.ReadStringParam("VYR", true, VehicleYear);
    Manufacturer = block.ReadStringParam("MAN", true, Manufacturer);
    VehicleColor = block.ReadIntegerParam("VCO", true, VehicleColor);
    DatabaseData = block.ReadStringParam("DBD", true, DatabaseData);
    if (!Coordinates.Deserialize(BytesViewOr(block, "CRD", ZeroCoordinatesBlock()))) return false;
    // An absent "CHR" gives empty bytes. DeserializeChars reads those as an empty block, so there
    // are no characters and the result is True.
    return DeserializeChars(block.ReadBytesView("CHR", true));
  });
}

TBytes TLPRCustomLicensePlateData::SerializeChars() const {
  return BlockBytesOrEmpty([&](TCommParams& p) {
    // The count is written before the entries so that a reader can size the list before it fetches
    // "CHR1" to "CHR<CO>".
    p.CreateIntegerParam("CO", static_cast<int32_t>(Tips.size()));
    for (size_t i = 0; i < Tips.size(); ++i) p.CreateBytesParam(CharName(i), Tips[i].Serialize());
  });
}

bool TLPRCustomLicensePlateData::DeserializeChars(std::span<const uint8_t> Data) {
  // Cleared before the block is read, so a refused count or a failed read leaves no characters
  // over from an earlier load.
  Tips.clear();
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [&](TCommParams& block) {
    // Checked before sizing: each character is a parameter of the same block.
    Tips.resize(static_cast<size_t>(ReadEntryCount(block, "CO", true, 0)));
    for (size_t i = 0; i < Tips.size(); ++i) {
      // Stops at the first bad entry. For example, with "CO" 2 and only "CHR1" present, "CHR2"
      // reads as empty bytes and fails under MustParse; the result is False and the second entry
      // stays zero.
      if (!Tips[i].Deserialize(block.ReadBytesView(CharName(i), true))) return false;
    }
    return true;
  });
}

}  // namespace ostravix

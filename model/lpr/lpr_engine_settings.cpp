/*
 * Reads and writes the settings block of a plate-recognition engine. Create picks the class by
 * engine ordinal, and Serialize and Deserialize wrap the virtual WriteParams and ReadParams in a
 * block. Each subclass extends WriteParams, ReadParams, SetDefaults and Assign by calling the base
 * version first, then handling its own key. Deserialize calls SetDefaults before reading, so there
 * a group whose block is absent ends at its defaults; a direct ReadParams call leaves that group
 * at its current values instead.
 */
#include "model/lpr/lpr_engine_settings.h"

#include <string>

#include "core/serialization/entry_count.h"
#include "model/events/block_bytes.h"
#include "model/lpr/lpr_block_reads.h"

namespace ostravix {
namespace {

// Loads a group from its block, or leaves it as it is (True) when the block is absent or
// not Bytes: an absent block stands for the group's current values.
template <class Group>
bool ReadGroup(TCommParams& params, std::string_view name, Group& group) {
  // FindBytesParam gives null both when the key is absent and when it holds another type, and the
  // short-circuit then skips the group's own Deserialize.
  const TCommParamBytes* block = FindBytesParam(params, name);
  return block == nullptr || group.Deserialize(block->Data());
}

}  // namespace

// make_unique means the result is never null; an unknown ordinal gets the base class, whose
// settings carry only the four groups, and Carmen gets a class of its own even though it adds
// nothing.
std::unique_ptr<TCustomLPRConfigurationData> TCustomLPRConfigurationData::Create(int32_t EngineType) {
  switch (EngineType) {
    case lprCarmen:
      return std::make_unique<TLPRConfigurationDataCarmen>();
    case lprNeuralLabs:
      return std::make_unique<TLPRConfigurationDataNeuralLabs>();
    case lprOpenALPR:
      return std::make_unique<TLPRConfigurationDataOpenALPR>();
    default:
      return std::make_unique<TCustomLPRConfigurationData>();
  }
}

void TCustomLPRConfigurationData::WriteParams(TCommParams& Params) const {
  Params.CreateBytesParam("SNS", Sensor.Serialize());
  Params.CreateBytesParam("IMG", Image.Serialize());
  Params.CreateBytesParam("OPT", Options.Serialize());
  Params.CreateBytesParam("PAT", PlateAttributes.Serialize());
}

// Example: when "IMG" fails, Sensor already holds its new values, Image holds whatever its own
// load left, and Options and PlateAttributes are not touched.
bool TCustomLPRConfigurationData::ReadParams(TCommParams& Params) {
  if (!ReadGroup(Params, "SNS", Sensor)) return false;
  if (!ReadGroup(Params, "IMG", Image)) return false;
  if (!ReadGroup(Params, "OPT", Options)) return false;
  return ReadGroup(Params, "PAT", PlateAttributes);
}

void TCustomLPRConfigurationData::SetDefaults() {
  Sensor.SetDefaults();
  Image.SetDefaults();
  Options.SetDefaults();
  PlateAttributes.SetDefaults();
}

// The copy constructor and copy assignment are deleted, so Assign is the way to copy settings
// between objects.
void TCustomLPRConfigurationData::Assign(const TCustomLPRConfigurationData& Source) {
  Sensor = Source.Sensor;
  Image = Source.Image;
  Options = Source.Options;
  PlateAttributes = Source.PlateAttributes;
}

TBytes TCustomLPRConfigurationData::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& block) { WriteParams(block); });
}

// With EmptyIfMalformed, bytes that are no block leave the base class at its defaults and answer
// True, while a NeuralLabs object then answers False because its "CountryList" block is required.
bool TCustomLPRConfigurationData::Deserialize(std::span<const uint8_t> Data) {
  SetDefaults();
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [&](TCommParams& block) { return ReadParams(block); });
}

void TLPRConfigurationDataNeuralLabs::WriteParams(TCommParams& Params) const {
  TCustomLPRConfigurationData::WriteParams(Params);
  // For two regions the nested block holds Count 2, Item0, Name0, Item1, Name1, the same indexed
  // names ReadRegions looks up.
  Params.CreateBytesParam("CountryList", BlockBytesOrEmpty([&](TCommParams& block) {
                            block.CreateIntegerParam("Count", static_cast<int32_t>(CountryList.size()));
                            for (size_t i = 0; i < CountryList.size(); ++i) {
                              const std::string index = std::to_string(i);
                              block.CreateIntegerParam("Item" + index, CountryList[i].Key);
                              block.CreateStringParam("Name" + index, CountryList[i].Value);
                            }
                          }));
}

bool TLPRConfigurationDataNeuralLabs::ReadParams(TCommParams& Params) {
  if (!TCustomLPRConfigurationData::ReadParams(Params)) return false;
  return ReadRegions(Params.ReadBytesView("CountryList", true));
}

bool TLPRConfigurationDataNeuralLabs::ReadRegions(std::span<const uint8_t> Data) {
  CountryList.clear();
  return ReadBlock(Data, TBlockForm::MustParse, [&](TCommParams& block) {
    // Checked before sizing: each region is a pair of parameters of the same block.
    CountryList.resize(static_cast<size_t>(ReadEntryCount(block, "Count", true, 0)));
    for (size_t i = 0; i < CountryList.size(); ++i) {
      const std::string index = std::to_string(i);
      CountryList[i].Key = block.ReadIntegerParam("Item" + index);
      CountryList[i].Value = block.ReadStringParam("Name" + index, true);
    }
    return true;
  });
}

void TLPRConfigurationDataNeuralLabs::SetDefaults() {
  TCustomLPRConfigurationData::SetDefaults();
  CountryList.clear();
}

void TLPRConfigurationDataNeuralLabs::Assign(const TCustomLPRConfigurationData& Source) {
  TCustomLPRConfigurationData::Assign(Source);
  // From a source of another class only the groups change; this object's CountryList stays as it
  // was rather than being cleared.
  if (const auto* same = dynamic_cast<const TLPRConfigurationDataNeuralLabs*>(&Source)) CountryList = same->CountryList;
}

void TLPRConfigurationDataOpenALPR::WriteParams(TCommParams& Params) const {
  TCustomLPRConfigurationData::WriteParams(Params);
  Params.CreateBytesParam("OpenALPRData", SerializeRecord(OpenALPRData));
}

bool TLPRConfigurationDataOpenALPR::ReadParams(TCommParams& Params) {
  if (!TCustomLPRConfigurationData::ReadParams(Params)) return false;
  // Through Deserialize, an absent "OpenALPRData" leaves ClassifyVehicle at the false that
  // SetDefaults set.
  return DeserializeRecord(OpenALPRData, Params.ReadBytesView("OpenALPRData", true));
}

void TLPRConfigurationDataOpenALPR::SetDefaults() {
  TCustomLPRConfigurationData::SetDefaults();
  OpenALPRData = {};
}

void TLPRConfigurationDataOpenALPR::Assign(const TCustomLPRConfigurationData& Source) {
  TCustomLPRConfigurationData::Assign(Source);
  if (const auto* same = dynamic_cast<const TLPRConfigurationDataOpenALPR*>(&Source)) OpenALPRData = same->OpenALPRData;
}

}  // namespace ostravix

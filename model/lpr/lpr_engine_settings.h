// The settings a plate-recognition engine is opened with: four groups common to every
// engine (lpr_settings_groups.h) and, per engine, a subclass with its own part. The
// settings block, in this order:
//
//   Bytes "SNS" (sensor) | "IMG" (image) | "OPT" (options) | "PAT" (plate attributes)
//   NeuralLabs then adds Bytes "CountryList": Integer "Count", then per region i from 0
//     Integer "Item<i>" (the region code) and String "Name<i>"
//   OpenALPR then adds Bytes "OpenALPRData": the field-list block of
//     TLPRConfigurationOpenALPRSpecific (String "ClassifyVehicle" "True"/"False")
//
// A new object is all zero; Deserialize starts from SetDefaults.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/record_serialization.h"
#include "model/lpr/lpr_settings_groups.h"
#include "model/lpr/lpr_types.h"

namespace ostravix {

class TCustomLPRConfigurationData {
public:
  TCustomLPRConfigurationData() = default;
  TCustomLPRConfigurationData(const TCustomLPRConfigurationData&) = delete;
  TCustomLPRConfigurationData& operator=(const TCustomLPRConfigurationData&) = delete;
  virtual ~TCustomLPRConfigurationData() = default;

  // The settings object for an engine type as it travels (an Integer ordinal): Carmen (2),
  // NeuralLabs (3) and OpenALPR (4) have their own classes; any other value gives this
  // base class.
  static std::unique_ptr<TCustomLPRConfigurationData> Create(int32_t EngineType);

  // Appends the blocks above. An exception passes to the caller.
  virtual void WriteParams(TCommParams& Params) const;
  // Loads the groups in order, each from its block; a group whose block is absent (or not
  // Bytes) keeps its current values. The sensor, image and options groups stop the load
  // with False when they fail; the result is then the plate attributes' load. Values read
  // before a failing step stay.
  virtual bool ReadParams(TCommParams& Params);
  virtual void SetDefaults();
  // Copies the four groups; a subclass also copies its own part from a source of its own
  // class (from any other class only the groups).
  virtual void Assign(const TCustomLPRConfigurationData& Source);

  // Empty bytes when writing raised.
  TBytes Serialize() const;
  // SetDefaults, then ReadParams over the block; bytes that are no block read as an empty
  // block. False when ReadParams fails or raises.
  bool Deserialize(std::span<const uint8_t> Data);

  TLPRConfigurationDataSensor Sensor;
  TLPRConfigurationDataImage Image;
  TLPRConfigurationDataOptions Options;
  TLPRConfigurationDataPlateAttributes PlateAttributes;
};

class TLPRConfigurationDataCarmen : public TCustomLPRConfigurationData {};

struct TLPRNeuralLabsRegionPair {
  int32_t Key = 0;  // the region code
  String Value;     // its name
  bool operator==(const TLPRNeuralLabsRegionPair&) const = default;
};

using TLPRNeuralLabsRegion = std::vector<TLPRNeuralLabsRegionPair>;

class TLPRConfigurationDataNeuralLabs : public TCustomLPRConfigurationData {
public:
  void WriteParams(TCommParams& Params) const override;
  // After the groups, the regions from "CountryList", which must be a block (absent or
  // malformed: False). Its "Count" is refused (False, no regions) below 0 or above the
  // block's parameter count; each "Item<i>" is required (absent or not an Integer: False,
  // the later regions left zero) and each "Name<i>" may be absent (empty).
  bool ReadParams(TCommParams& Params) override;
  void SetDefaults() override;
  void Assign(const TCustomLPRConfigurationData& Source) override;

  TLPRNeuralLabsRegion CountryList;

private:
  bool ReadRegions(std::span<const uint8_t> Data);
};

struct TLPRConfigurationOpenALPRSpecific {
  QRV_RECORD(TLPRConfigurationOpenALPRSpecific,
             QRV_F(ClassifyVehicle));
  bool ClassifyVehicle = false;
};

class TLPRConfigurationDataOpenALPR : public TCustomLPRConfigurationData {
public:
  void WriteParams(TCommParams& Params) const override;
  // After the groups, "OpenALPRData" by field list (absent: the value stays).
  bool ReadParams(TCommParams& Params) override;
  void SetDefaults() override;
  void Assign(const TCustomLPRConfigurationData& Source) override;

  TLPRConfigurationOpenALPRSpecific OpenALPRData;
};

}  // namespace ostravix

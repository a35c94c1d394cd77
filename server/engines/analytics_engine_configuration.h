// The configuration an engine is initialized with: the analysis size, and for each engine
// type its configuration record. It travels as the "Data" of the create-session command.
//
// A configuration's block, in order:
//
//   "Data" (Bytes: the record's own Serialize; the engine classes only) | "WID" (Integer)
//   | "HEI" (Integer) | "BPP" (Integer)
//
// "BPP" travels but no engine reads it, and Assign (with it Clone) never copies it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/base/exceptions.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/serializable_object.h"
#include "server/configuration/analytics_quorvane_configuration.h"
#include "server/configuration/analytics_vca_configuration.h"

namespace ostravix {

// Travels as an Integer ordinal.
QRV_ENUM(TAnalyticsEngineType, uint8_t, atNone, atQuorvane, atVCA);

// Assign, or an engine's Initialize, given the configuration of another engine type.
class EInvalidConfigurationDataClass : public Exception {
public:
  EInvalidConfigurationDataClass() : Exception("Invalid configuration data class") {}
};

// The base carries the size only; its EngineType is atNone.
class TAnalyticsEngineConfigurationData : public TSerializableObject {
public:
  TAnalyticsEngineConfigurationData() = default;
  ~TAnalyticsEngineConfigurationData() override = default;
  TAnalyticsEngineConfigurationData(const TAnalyticsEngineConfigurationData&) = delete;
  TAnalyticsEngineConfigurationData& operator=(const TAnalyticsEngineConfigurationData&) = delete;

  // Create (Source): a new object of this one's own class, assigned from this one.
  virtual std::unique_ptr<TAnalyticsEngineConfigurationData> Clone() const;
  // Copies Width and Height. The engine classes first refuse another class
  // (EInvalidConfigurationDataClass) and copy their record.
  virtual void Assign(const TAnalyticsEngineConfigurationData& Source);

  static constexpr TAnalyticsEngineType EngineType() { return atNone; }
  virtual TAnalyticsEngineType GetEngineType() const { return EngineType(); }

  // "WID", "HEI", "BPP"; False on an exception.
  bool SaveParams(TCommParams& Params) const override;
  // The three, each 0 when absent; False on an exception (a value of another type).
  bool LoadParams(TCommParams& Params) override;

  int32_t Width = 0;         // the engine's analysis width in pixels
  int32_t Height = 0;        // the engine's analysis height in pixels
  int32_t BitsPerPixel = 0;  // carried on the wire only
};

// The configuration of one engine type: the base fields and one configuration record,
// written first as "Data". Loading reads the base fields only once "Data" is present and
// deserializes; its result is True only when both succeed. OversizedRead says what the
// last load refused for its size (TOversizedArrayNote); the session limits
// (zone_limits.h) refuse a configuration with one.
template <class Self, class Record, TAnalyticsEngineType Type>
class TAnalyticsEngineRecordConfigurationData : public TAnalyticsEngineConfigurationData {
public:
  std::unique_ptr<TAnalyticsEngineConfigurationData> Clone() const override {
    auto copy = std::make_unique<Self>();
    copy->Assign(*this);
    return copy;
  }

  void Assign(const TAnalyticsEngineConfigurationData& Source) override {
    const auto* source = dynamic_cast<const TAnalyticsEngineRecordConfigurationData*>(&Source);
    if (source == nullptr) throw EInvalidConfigurationDataClass();
    Data = source->Data;
    TAnalyticsEngineConfigurationData::Assign(Source);
  }

  static constexpr TAnalyticsEngineType EngineType() { return Type; }
  TAnalyticsEngineType GetEngineType() const override { return EngineType(); }

  bool SaveParams(TCommParams& Params) const override {
    try {
      Params.CreateBytesParam("Data", Data.Serialize());
    } catch (const std::exception&) {
      return false;
    }
    return TAnalyticsEngineConfigurationData::SaveParams(Params);
  }

  bool LoadParams(TCommParams& Params) override {
    TOversizedArrayNote oversized;
    bool loaded = false;
    try {
      loaded = Data.Deserialize(Params.ReadBytesView("Data"));
    } catch (const std::exception&) {
    }
    oversizedRead_ = oversized.Excess();
    return loaded && TAnalyticsEngineConfigurationData::LoadParams(Params);
  }

  // Empty when the last load refused nothing for its size; never copied.
  const String& OversizedRead() const { return oversizedRead_; }

  Record Data;

private:
  String oversizedRead_;
};

class TAnalyticsEngineConfigurationDataQuorvane final
    : public TAnalyticsEngineRecordConfigurationData<TAnalyticsEngineConfigurationDataQuorvane,
                                                     TAnalyticsConfigurationDataQuorvane, atQuorvane> {};

class TAnalyticsEngineConfigurationDataVCA final
    : public TAnalyticsEngineRecordConfigurationData<TAnalyticsEngineConfigurationDataVCA,
                                                     TAnalyticsConfigurationDataVCA, atVCA> {};

// A new configuration for the engine type (given as the Integer that travels): the
// QRVAnalytics one for 1, the VCA one for 2, nullptr for any other value. Its record is as
// the record's constructor leaves it.
std::unique_ptr<TAnalyticsEngineConfigurationData> CreateAnalyticsEngineConfigurationData(int32_t EngineType);

}  // namespace ostravix

/*
 * Gives the base configuration its behaviour: Clone and Assign carry Width and Height only.
 * SaveParams and LoadParams write and read "WID", "HEI" and "BPP" in that order. The factory maps
 * a travelling type integer to its engine class.
 */
#include "server/engines/analytics_engine_configuration.h"

#include <exception>

namespace ostravix {

std::unique_ptr<TAnalyticsEngineConfigurationData> TAnalyticsEngineConfigurationData::Clone() const {
  // This always makes a base object; the engine classes override Clone to make their own class.
  auto copy = std::make_unique<TAnalyticsEngineConfigurationData>();
  // Assign does not copy BitsPerPixel, so the clone's stays at 0.
  copy->Assign(*this);
  return copy;
}

void TAnalyticsEngineConfigurationData::Assign(const TAnalyticsEngineConfigurationData& Source) {
  Width = Source.Width;
  Height = Source.Height;
}

bool TAnalyticsEngineConfigurationData::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateIntegerParam("WID", Width);
    Params.CreateIntegerParam("HEI", Height);
    Params.CreateIntegerParam("BPP", BitsPerPixel);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TAnalyticsEngineConfigurationData::LoadParams(TCommParams& Params) {
  try {
    // If a later read throws, the fields already read keep their new values even though the result
    // is false.
    Width = Params.ReadIntegerParam("WID", true, 0);
    Height = Params.ReadIntegerParam("HEI", true, 0);
    BitsPerPixel = Params.ReadIntegerParam("BPP", true, 0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::unique_ptr<TAnalyticsEngineConfigurationData> CreateAnalyticsEngineConfigurationData(int32_t EngineType) {
  // The switch works on the full int32_t, so a value like 256 + atQuorvane matches no case and
  // gives nullptr.
  switch (EngineType) {
    case atQuorvane:
      return std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
    case atVCA:
      return std::make_unique<TAnalyticsEngineConfigurationDataVCA>();
    default:
      return nullptr;
  }
}

}  // namespace ostravix

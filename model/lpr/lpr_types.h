// The enumerations shared by the plate-recognition records. Records written by field list
// carry them as their value names ("lpEdgeServer", "lprOpenALPR"); the engine settings
// write the sensor type as its ordinal.
#pragma once

#include <cstdint>

#include "core/serialization/enum_names.h"

namespace ostravix {

QRV_ENUM(TLPREngineType, uint8_t, lprNone, lprKapta, lprCarmen, lprNeuralLabs, lprOpenALPR);
// Where a recognition job runs.
QRV_ENUM(TLPRProcessingType, uint8_t, lpNone, lpServer, lpEdge, lpEdgeServer);
QRV_ENUM(TLPRSensorType, uint8_t, lptrVirtual, lptrPhysical, lptrExternal);
QRV_ENUM(TLPRConfigurationOptionSaveMode, uint8_t, lsmDatabase, lsmDisk);
QRV_ENUM(TLPRSpeedMetric, uint8_t, smKMh, smMPh);

}  // namespace ostravix

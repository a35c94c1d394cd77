// The enumerations of the camera records. Every one travels as its Integer ordinal and is
// read back without a range check (the low byte is kept), so an ordinal this build does not
// know survives a round trip; its name is only taken through EnumName, which answers empty
// for it.
#pragma once

#include <cstdint>

#include "core/serialization/enum_names.h"

namespace ostravix {

// How much of a camera's configuration a writer sends: all of it, what a live-view client
// needs, or only the image attributes and filters.
QRV_ENUM(TCameraDataSerializationMode, uint8_t, cdsFull, cdsView, cdsFilters);

QRV_ENUM(TMotionDetectionType, uint8_t, mdSoftware, mdExternal, mdDevice);
QRV_ENUM(TRecordingType, uint8_t, rtUnknown, rtScheduled, rtContinuous, rtMotion);
QRV_ENUM(TRecordingOperation, uint8_t, roDoNotRecord, roContinuous, roMotion, roEvent, roEventMotion);
QRV_ENUM(TCameraPrivacyModeLogic, uint8_t, cpBlock, cpAllow);
QRV_ENUM(TPTZType, uint8_t, ptzUnknown, ptzInternal, ptzAnalog);
QRV_ENUM(TCameraPrivacyMaskType, uint8_t, pmOpaque, pmBlurred);
QRV_ENUM(TCameraLensType, uint8_t, ltNormal, ltPanomorph, ltFisheye);
QRV_ENUM(TCameraMetadataType, uint8_t, cmNone, cmAnalytics, cmMotionOrEvent);

// How a camera's stream is pulled: let the driver choose, over TCP, over UDP.
QRV_ENUM(TTransportType, uint8_t, ttAuto, ttTCP, ttUDP);
// Whether a motion area is included in, excluded from or hidden from detection.
QRV_ENUM(TTipoDeteccaoMovimento, uint8_t, tdmNone, tdmIncluir, tdmExcluir, tdmEsconde);
QRV_ENUM(TEstadoAtivoInativo, uint8_t, toInativo, toAtivo);

}  // namespace ostravix

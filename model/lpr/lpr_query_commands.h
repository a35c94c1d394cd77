// The LPR commands about stored recognitions: the end of a search, reading one stored
// recognition with its registered plate, its plate lists and pictures of the cameras
// around, and correcting the text of a recognized plate. Registered so that frames bearing
// these names decode and encode; this server acts on none of them.
//
// The answer to a stored recognition writes its own keys, none compressed:
//
//   String "ServerID" | Bytes "Data" (the recognition, lpr_db_data.h) | Bytes "PlateData"
//   (the registered plate's field-list block) | Bytes "Lists" (the plate lists, each with
//   only "NA", "DE", "CR") | Bytes "SurroundingCameras" (the snapshot answers)
//
// The other commands travel by field list.
#pragma once

#include <cstdint>
#include <utility>

#include "core/protocol/comm_command.h"
#include "model/lpr/lpr_db_data.h"
#include "model/lpr/lpr_list_data.h"
#include "model/lpr/lpr_plate_data.h"
#include "model/playback/playback_data.h"
#include "model/registration/registration_data.h"

namespace ostravix {

class TCommCommandLPRQuerySearchComplete : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRQuerySearchComplete, TCommCommand);
};

class TCommCommandLPRQueryLicensePlateData : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRQueryLicensePlateData, TCommCommand,
             QRV_F(Code),
             QRV_F(SurroundingCameraImages),
             QRV_F(SurroundingCameraResizeType),
             QRV_F(SurroundingCameraWidth),
             QRV_F(SurroundingCameraHeight),
             QRV_F(SurroundingCameraQuality));
  TCommCommandLPRQueryLicensePlateData() = default;
  TCommCommandLPRQueryLicensePlateData(int32_t code, bool surroundingCameraImages,
                                       TPlaybackSnapshotResizeType surroundingCameraResizeType,
                                       int32_t surroundingCameraWidth, int32_t surroundingCameraHeight,
                                       int32_t surroundingCameraQuality)
      : Code(code),
        SurroundingCameraImages(surroundingCameraImages),
        SurroundingCameraResizeType(surroundingCameraResizeType),
        SurroundingCameraWidth(surroundingCameraWidth),
        SurroundingCameraHeight(surroundingCameraHeight),
        SurroundingCameraQuality(surroundingCameraQuality) {}
  int32_t Code = 0;  // the stored recognition's code
  bool SurroundingCameraImages = false;
  TPlaybackSnapshotResizeType SurroundingCameraResizeType = rsFull;
  int32_t SurroundingCameraWidth = 0;
  int32_t SurroundingCameraHeight = 0;
  int32_t SurroundingCameraQuality = 0;
};

// Loading needs "ServerID" as a String, then loads "Data", "PlateData", "Lists" and
// "SurroundingCameras" in this order, each (absent: empty bytes) only when the one before
// loaded; the answer is the last load's. A save answers False when writing raised.
class TCommCommandLPRQueryLicensePlateDataResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRQueryLicensePlateDataResponse, TCommCommand,
             QRV_F(ServerID),
             QRV_UNSUPPORTED_F(Data),
             QRV_F(PlateData),
             QRV_UNSUPPORTED_F(Lists),
             QRV_UNSUPPORTED_F(SurroundingCameras));
  TCommCommandLPRQueryLicensePlateDataResponse() = default;
  TCommCommandLPRQueryLicensePlateDataResponse(String serverID, const TLPRDBData& data,
                                               const TLPRPlateData& plateData, const TLPRListDataList& lists,
                                               const TPlaybackSnapshotResponseList& surroundingCameras)
      : ServerID(std::move(serverID)),
        Data(data),
        PlateData(plateData),
        Lists(lists),
        SurroundingCameras(surroundingCameras) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  String ServerID;
  TLPRDBData Data;
  TLPRPlateData PlateData;
  TLPRListDataList Lists;
  TPlaybackSnapshotResponseList SurroundingCameras;
};

class TCommCommandLPRQueryLicensePlateDataError : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRQueryLicensePlateDataError, TCommCommand,
             QRV_F(ServerID));
  TCommCommandLPRQueryLicensePlateDataError() = default;
  explicit TCommCommandLPRQueryLicensePlateDataError(String serverID) : ServerID(std::move(serverID)) {}
  String ServerID;
};

class TCommCommandModifyRecognizedLPRPlate : public TCommCommand {
  QRV_OBJECT(TCommCommandModifyRecognizedLPRPlate, TCommCommand,
             QRV_F(Code),
             QRV_F(OldPlate),
             QRV_F(NewPlate));
  TCommCommandModifyRecognizedLPRPlate() = default;
  TCommCommandModifyRecognizedLPRPlate(int32_t code, String oldPlate, String newPlate)
      : Code(code), OldPlate(std::move(oldPlate)), NewPlate(std::move(newPlate)) {}
  int32_t Code = 0;  // the stored recognition's code
  String OldPlate;
  String NewPlate;
};

// "Result" travels as the value's name ("reNone").
class TCommCommandModifyRecognizedLPRPlateOK : public TCommCommand {
  QRV_OBJECT(TCommCommandModifyRecognizedLPRPlateOK, TCommCommand,
             QRV_F(Code),
             QRV_F(OldPlate),
             QRV_F(NewPlate),
             QRV_F(Result));
  TCommCommandModifyRecognizedLPRPlateOK() = default;
  TCommCommandModifyRecognizedLPRPlateOK(int32_t code, String oldPlate, String newPlate, TRegistrationError result)
      : Code(code), OldPlate(std::move(oldPlate)), NewPlate(std::move(newPlate)), Result(result) {}
  int32_t Code = 0;
  String OldPlate;
  String NewPlate;
  TRegistrationError Result = reNone;
};

}  // namespace ostravix

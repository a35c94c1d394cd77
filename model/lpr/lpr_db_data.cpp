/*
 * Turns a stored plate recognition into a named-parameter block and back. Serialize fills a fresh
 * TCommParams with one typed parameter per field and returns its bytes. Deserialize hands the
 * bytes to ReadBlock, which runs the lambda only on a parsed block, and the lambda fills each
 * field from the parameter of the same name. Both lists must give each key the same name and type.
 * Otherwise a read-back text or Bytes field comes back empty, and an Integer, DateTime or Single
 * field fails the load.
 */
#include "model/lpr/lpr_db_data.h"

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"

namespace ostravix {

TBytes TLPRDBData::Serialize() const {
  TCommParams block;
  block.CreateIntegerParam("Code", Code);
  block.CreateDateTimeParam("DateTime", DateTime);
  block.CreateStringParam("LicensePlateCode", LicensePlateCode);
  block.CreateStringParam("LicensePlate", LicensePlate);
  block.CreateStringParam("Camera", Camera);
  block.CreateBytesParam("CustomLicensePlateData", CustomLicensePlateData);
  block.CreateBytesParam("JPEGImage", JPEGImage);
  block.CreateBooleanParam("JPEGImagePresent", JPEGImagePresent);
  block.CreateStringParam("LPRConfiguration", LPRConfiguration);
  block.CreateStringParam("Country", Country);
  block.CreateIntegerParam("PlateColor", PlateColor);
  block.CreateIntegerParam("BackgroundColor", BackgroundColor);
  block.CreateSingleParam("Latitude", Latitude);
  block.CreateSingleParam("Longitude", Longitude);
  block.CreateStringParam("Category", Category);
  block.CreateStringParam("PlateLists", PlateLists);
  block.CreateStringParam("MiddlewareData", MiddlewareData);
  block.CreateStringParam("PlateOwner", PlateOwner);
  block.CreateStringParam("PlateRemarks", PlateRemarks);
  block.CreateIntegerParam("Speed", Speed);
  block.CreateStringParam("VehicleType", VehicleType);
  block.CreateStringParam("Manufacturer", Manufacturer);
  block.CreateIntegerParam("VehicleColor", VehicleColor);
  block.CreateStringParam("VehicleModel", VehicleModel);
  block.CreateStringParam("VehicleYear", VehicleYear);
  return block.ToBytes();
}

// The reads passing true are exactly the String, Bytes and Boolean ones the header lists as
// optional; the eight reads without it are the required keys.
bool TLPRDBData::Deserialize(std::span<const uint8_t> Data) {
  return ReadBlock(Data, TBlockForm::MustParse, [this](TCommParams& block) {
    // Each field is assigned as soon as it is read and nothing is restored on failure, so a caller
    // that must keep its old values when the load fails has to deserialize into a separate object.
    Code = block.ReadIntegerParam("Code");
    DateTime = block.ReadDateTimeParam("DateTime");
    LicensePlateCode = block.ReadStringParam("LicensePlateCode", true);
    LicensePlate = block.ReadStringParam("LicensePlate", true);
    Camera = block.ReadStringParam("Camera", true);
    CustomLicensePlateData = block.ReadBytesParam("CustomLicensePlateData", true);
    JPEGImage = block.ReadBytesParam("JPEGImage", true);
    JPEGImagePresent = block.ReadBooleanParam("JPEGImagePresent", true);
    LPRConfiguration = block.ReadStringParam("LPRConfiguration", true);
    Country = block.ReadStringParam("Country", true);
    PlateColor = block.ReadIntegerParam("PlateColor");
    BackgroundColor = block.ReadIntegerParam("BackgroundColor");
    Latitude = block.ReadSingleParam("Latitude");
    Longitude = block.ReadSingleParam("Longitude");
    Category = block.ReadStringParam("Category", true);
    PlateLists = block.ReadStringParam("PlateLists", true);
    MiddlewareData = block.ReadStringParam("MiddlewareData", true);
    PlateOwner = block.ReadStringParam("PlateOwner", true);
    PlateRemarks = block.ReadStringParam("PlateRemarks", true);
    Speed = block.ReadIntegerParam("Speed");
    VehicleType = block.ReadStringParam("VehicleType", true);
    Manufacturer = block.ReadStringParam("Manufacturer", true);
    VehicleColor = block.ReadIntegerParam("VehicleColor");
    VehicleModel = block.ReadStringParam("VehicleModel", true);
    VehicleYear = block.ReadStringParam("VehicleYear", true);
    // True only when every read above passed; a missing required key ends the load before this
    // line.
    return true;
  });
}

}  // namespace ostravix

/*
 * Saves and loads the stored-recognition answer by hand, because four of its fields are marked
 * unsupported in its field list. Each direction runs inside FalseOnException, so anything raised
 * while writing or reading becomes a False result.
 */
#include "model/lpr/lpr_query_commands.h"

#include "model/lpr/lpr_command_params.h"

namespace ostravix {

bool TCommCommandLPRQueryLicensePlateDataResponse::SaveParams(TCommParams& params) const {
  return FalseOnException([&] {
    params.CreateStringParam("ServerID", ServerID);
    params.CreateBytesParam("Data", Data.Serialize());
    params.CreateBytesParam("PlateData", PlateData.Serialize());
    params.CreateBytesParam("Lists", Lists.SerializeWith(false));
    params.CreateBytesParam("SurroundingCameras", SurroundingCameras.Serialize());
  });
}

bool TCommCommandLPRQueryLicensePlateDataResponse::LoadParams(TCommParams& params) {
  return FalseOnException([&] {
    ServerID = params.ReadStringParam("ServerID");
    // && short-circuits, so when one part fails the later parts are not touched and keep whatever
    // they held before the load.
    return Data.Deserialize(params.ReadBytesView("Data", true)) &&
           PlateData.Deserialize(params.ReadBytesView("PlateData", true)) &&
           Lists.Deserialize(params.ReadBytesView("Lists", true)) &&
           SurroundingCameras.Deserialize(params.ReadBytesView("SurroundingCameras", true));
  });
}

}  // namespace ostravix

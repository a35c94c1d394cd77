/*
 * Encodes and decodes the plate and category-group commands whose payloads are structured, writing
 * each payload as a Bytes parameter. Most methods wrap their work in FalseOnException, so a raised
 * error becomes a False answer.
 */
#include "model/lpr/lpr_plate_commands.h"

#include "model/lpr/lpr_command_params.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandLPRPlate::SaveParams(TCommParams& params) const {
  return FalseOnException([&] {
    params.CreateBytesParam("Data", Data.Serialize());
    params.CreateBytesParam("LPRLists", LPRLists.Serialize());
    // The two payload blocks are written first, and the answer is the registration result's save.
    return SaveRegistrationResult(params);
  });
}

bool TCommCommandLPRPlate::LoadParams(TCommParams& params) {
  // A failed result or plate load returns here, before "LPRLists" is read, which leaves the string
  // array as it was.
  if (!LoadResultAndData(params, Data)) return false;
  return FalseOnException([&] { return LPRLists.Deserialize(params.ReadBytesView("LPRLists", true)); });
}

bool TCommCommandSetLPRPlate::SaveParams(TCommParams& params) const {
  return FalseOnException([&] {
    params.CreateIntegerParam("ClientID", ClientID);
    // The lambda returns nothing, so the answer is True whenever both values are written without
    // raising.
    WriteDataParam(params, Data);
  });
}

bool TCommCommandSetLPRPlate::LoadParams(TCommParams& params) {
  return FalseOnException([&] {
    ClientID = params.ReadIntegerParam("ClientID", true);
    // Data.Deserialize's own answer is dropped, so a plate that fails to parse still gives True.
    Data.Deserialize(params.ReadBytesView("Data", true));
  });
}

bool TCommCommandLPRPlateImportFromFile::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { WriteListParam(params, "Data", Data, false); });
}

bool TCommCommandLPRPlateImportFromFile::LoadParams(TCommParams& params) {
  return FalseOnException([&] { Data.Deserialize(params.ReadBytesView("Data", true)); });
}

bool TCommCommandLPRPlatesDataList::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { WriteListParam(params, "Data", Data, false); });
}

bool TCommCommandLPRPlatesDataList::LoadParams(TCommParams& params) {
  return FalseOnException([&] { Data.Deserialize(params.ReadBytesView("Data", true)); });
}

bool TCommCommandLPRPlateCategoryGroup::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { return SaveDataAndResult(params, Data); });
}

// There is no FalseOnException here: the answer is LoadResultAndData's, which reads the
// registration result before the group.
bool TCommCommandLPRPlateCategoryGroup::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSetLPRPlateCategoryGroup::SaveParams(TCommParams& params) const {
  return SaveDataParam(params, Data);
}

bool TCommCommandSetLPRPlateCategoryGroup::LoadParams(TCommParams& params) {
  return FalseOnException([&] { Data.Deserialize(params.ReadBytesView("Data", true)); });
}

}  // namespace ostravix

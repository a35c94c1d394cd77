/*
 * Codecs of the plate list commands that cannot travel by field list. The list's data is always
 * written with its plates and masks, and each body runs inside FalseOnException, so a raise while
 * writing or reading becomes False.
 */
#include "model/lpr/lpr_list_commands.h"

#include "model/lpr/lpr_command_params.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandSetLPRList::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { params.CreateBytesParam("Data", Data.Serialize(true)); });
}

bool TCommCommandSetLPRList::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

bool TCommCommandLPRList::SaveParams(TCommParams& params) const {
  return FalseOnException([&] {
    params.CreateBytesParam("Data", Data.Serialize(true));
    // The registration result is written after "Data", and its answer is what this save returns.
    return SaveRegistrationResult(params);
  });
}

bool TCommCommandLPRList::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandLPRListAddLicensePlate::SaveParams(TCommParams& params) const {
  return FalseOnException([&] {
    params.CreateIntegerParam("ClientID", ClientID);
    params.CreateStringParam("LicensePlate", LicensePlate);
    // The lists are nested as the serialized bytes of the string array.
    params.CreateBytesParam("Lists", Lists.Serialize());
  });
}

bool TCommCommandLPRListAddLicensePlate::LoadParams(TCommParams& params) {
  return FalseOnException([&] {
    ClientID = params.ReadIntegerParam("ClientID", true);
    LicensePlate = params.ReadStringParam("LicensePlate", true);
    // The array's own load answer is not looked at; only a raise makes the load fail.
    Lists.Deserialize(params.ReadBytesView("Lists", true));
  });
}

bool TCommCommandLPRListRemoveLicensePlate::SaveParams(TCommParams& params) const {
  return FalseOnException([&] {
    params.CreateStringParam("LicensePlate", LicensePlate);
    params.CreateBytesParam("Lists", Lists.Serialize());
  });
}

bool TCommCommandLPRListRemoveLicensePlate::LoadParams(TCommParams& params) {
  return FalseOnException([&] {
    LicensePlate = params.ReadStringParam("LicensePlate", true);
    Lists.Deserialize(params.ReadBytesView("Lists", true));
  });
}

bool TCommCommandLPRListLicensePlates::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { WriteListParam(params, "LicensePlates", LicensePlates, false); });
}

bool TCommCommandLPRListLicensePlates::LoadParams(TCommParams& params) {
  // The plates are read with the optional flag, so an absent key leaves the list as it was.
  return FalseOnException([&] { LicensePlates.Deserialize(params.ReadBytesView("LicensePlates", true)); });
}

}  // namespace ostravix

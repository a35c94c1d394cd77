/*
 * Gives the LPR configuration commands that have their own codecs their saves and loads, each
 * built on the shared parameter helpers. Lists go through WriteListParam and ReadListParam under
 * one named Bytes parameter, with the flag true for every list except the network names. Records
 * go through SaveDataParam and ReadDataParam under "Data". The configuration's reply pairs its
 * data with the Integer result. Most saves are wrapped in FalseOnException so that a raised write
 * answers False, while the loads answer what their helper answers.
 */
#include "model/lpr/lpr_configuration_commands.h"

#include "model/lpr/lpr_command_params.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandLPRConfigurationDataList::SaveParams(TCommParams& params) const {
  // The lambda answers nothing, so the save answers true unless writing raised.
  return FalseOnException([&] { WriteListParam(params, "List", List, true); });
}

bool TCommCommandLPRConfigurationDataList::LoadParams(TCommParams& params) {
  return ReadListParam(params, "List", List, true);
}

bool TCommCommandLPRConfiguration::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { return SaveDataAndResult(params, Data); });
}

// The result is read first. When it fails, Data is left as it was.
bool TCommCommandLPRConfiguration::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSetLPRConfiguration::SaveParams(TCommParams& params) const { return SaveDataParam(params, Data); }

bool TCommCommandSetLPRConfiguration::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

bool TCommCommandLPRConfigurationStatus::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { WriteListParam(params, "StatusList", StatusList, true); });
}

bool TCommCommandLPRConfigurationStatus::LoadParams(TCommParams& params) {
  return ReadListParam(params, "StatusList", StatusList, true);
}

// The one save of this module that lets an exception pass to its caller.
bool TCommCommandLPRConfigurationCameraList::SaveParams(TCommParams& params) const {
  WriteListParam(params, "Cameras", Cameras, true);
  // When writing "Cameras" raised, "Groups" is never written. When "Groups" raises, params already
  // holds "Cameras". Either way the exception reaches the caller.
  WriteListParam(params, "Groups", Groups, true);
  return true;
}

bool TCommCommandLPRConfigurationCameraList::LoadParams(TCommParams& params) {
  // The && skips the groups read when the cameras fail to load, so Groups keeps its earlier
  // content.
  return ReadListParam(params, "Cameras", Cameras, true) && ReadListParam(params, "Groups", Groups, true);
}

bool TCommCommandLPRConfigurationCameraConnectionData::SaveParams(TCommParams& params) const {
  return SaveDataParam(params, Data);
}

bool TCommCommandLPRConfigurationCameraConnectionData::LoadParams(TCommParams& params) {
  return ReadDataParam(params, Data);
}

bool TCommCommandLPRConfigurationRealTimeMonitorData::SaveParams(TCommParams& params) const {
  return SaveDataParam(params, Data);
}

bool TCommCommandLPRConfigurationRealTimeMonitorData::LoadParams(TCommParams& params) {
  return ReadDataParam(params, Data);
}

bool TCommCommandLPRNetworkNames::SaveParams(TCommParams& params) const {
  // The flag is false here, so the network names travel uncompressed, unlike the other lists.
  return FalseOnException([&] { WriteListParam(params, "Networks", Networks, false); });
}

bool TCommCommandLPRNetworkNames::LoadParams(TCommParams& params) {
  return ReadListParam(params, "Networks", Networks, false);
}

}  // namespace ostravix

/*
 * Codecs of the LPR network session commands whose payload is an object held by pointer, and the
 * registration of the 27 network command classes. Each codec writes or reads the name first and
 * catches any raise as False.
 */
#include "model/lpr/lpr_network_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandLPRCreateSession::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateStringParam("Name", Name);
    Params.CreateIntegerParam("EngineType", EngineType);
    // A missing payload answers False after "Name" and "EngineType" are already in the block.
    if (Data == nullptr) return false;
    Params.CreateBytesParam("Data", Data->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandLPRCreateSession::LoadParams(TCommParams& Params) {
  try {
    Name = Params.ReadStringParam("Name");
    // The engine type is read before the payload because it picks which configuration class parses
    // the "Data" bytes.
    EngineType = ReadEnumParam<TLPREngineType>(Params, "EngineType");
    // Each load replaces the earlier payload with a new object of the engine's class.
    Data = TCustomLPRConfigurationData::Create(EngineType);
    return Data->Deserialize(Params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandLPRLicensePlateData::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateStringParam("Name", Name);
    if (Data == nullptr) return false;
    Params.CreateBytesParam("Data", Data->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandLPRLicensePlateData::LoadParams(TCommParams& Params) {
  try {
    Name = Params.ReadStringParam("Name");
    // A new plate object is made on every load, even when the read then fails.
    Data = std::make_unique<TLPRLicensePlateData>();
    return Data->Deserialize(Params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandLPRProcessSingleFrameResponse::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateStringParam("Name", Name);
    Params.CreateStringParam("RequestID", RequestID.ToString());
    Params.CreateIntegerParam("ErrorCode", ErrorCode);
    // Unlike the two commands above, a missing payload here is legal: "Data" is simply left out
    // and the save answers True.
    if (Data != nullptr) Params.CreateBytesParam("Data", Data->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandLPRProcessSingleFrameResponse::LoadParams(TCommParams& Params) {
  try {
    Name = Params.ReadStringParam("Name");
    ErrorCode = ReadEnumParam<TLPRSessionError>(Params, "ErrorCode");
    // The request identifier travels as its string form, matching the ToString used when saving.
    RequestID.FromString(Params.ReadStringParam("RequestID"));
    // Dropping the old payload first means an answer without "Data" leaves no plate from an
    // earlier load.
    Data.reset();
    if (!Params.ParamExists("Data")) return true;
    Data = std::make_unique<TLPRLicensePlateData>();
    // The key is known to exist here, so it is read as required.
    return Data->Deserialize(Params.ReadBytesView("Data"));
  } catch (const std::exception&) {
    return false;
  }
}

void RegisterLPRNetworkCommands() {
  RegisterCommCommand<TCommCommandLPRLoginRequired>();
  RegisterCommCommand<TCommCommandLPRLogin>();
  RegisterCommCommand<TCommCommandLPRLoginResponse>();
  RegisterCommCommand<TCommCommandLPRPing>();
  RegisterCommCommand<TCommCommandLPRPong>();
  RegisterCommCommand<TCommCommandLPRGetServerHealth>();
  RegisterCommCommand<TCommCommandLPRServerHealth>();
  RegisterCommCommand<TCommCommandLPRGetServerConfig>();
  RegisterCommCommand<TCommCommandLPRServerConfig>();
  RegisterCommCommand<TCommCommandLPRSetServerConfig>();
  RegisterCommCommand<TCommCommandLPRSetServerConfigResponse>();
  RegisterCommCommand<TCommCommandLPRResetAdminPassword>();
  RegisterCommCommand<TCommCommandLPRResetAdminPasswordResponse>();
  RegisterCommCommand<TCommCommandLPRCreateSession>();
  RegisterCommCommand<TCommCommandLPRCreateSessionResponse>();
  RegisterCommCommand<TCommCommandLPRDeleteSession>();
  RegisterCommCommand<TCommCommandLPRDeleteSessionResponse>();
  RegisterCommCommand<TCommCommandLPRClearSessions>();
  RegisterCommCommand<TCommCommandLPRClearSessionsResponse>();
  RegisterCommCommand<TCommCommandLPRSessionReady>();
  RegisterCommCommand<TCommCommandLPRSessionInputData>();
  RegisterCommCommand<TCommCommandLPRSessionInputDataResponse>();
  RegisterCommCommand<TCommCommandLPRSessionRecognizeLicensePlate>();
  RegisterCommCommand<TCommCommandLPRSessionExternalSensorControl>();
  RegisterCommCommand<TCommCommandLPRSessionProcessSingleFrame>();
  RegisterCommCommand<TCommCommandLPRLicensePlateData>();
  RegisterCommCommand<TCommCommandLPRProcessSingleFrameResponse>();
}

}  // namespace ostravix

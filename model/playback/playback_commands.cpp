#include "model/playback/playback_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {
namespace {

// The export commands share their keys; the end command adds its size.
template <class Command>
constexpr bool kHasExportSize = requires(Command c) { c.ExportSize; };

template <class Command>
bool SaveExport(const Command& command, TCommParams& params) {
  try {
    params.CreateBytesParam("Cameras", command.Cameras.Serialize());
    params.CreateDateTimeParam("RangeStart", command.RangeStart);
    params.CreateDateTimeParam("RangeEnd", command.RangeEnd);
    params.CreateStringParam("ExportPath", command.ExportPath);
    if constexpr (kHasExportSize<Command>) params.CreateInt64Param("ExportSize", command.ExportSize);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// "Cameras" is read last, and empty bytes are no string-array block.
template <class Command>
bool LoadExport(Command& command, TCommParams& params) {
  try {
    command.RangeStart = params.ReadDateTimeParam("RangeStart");
    command.RangeEnd = params.ReadDateTimeParam("RangeEnd");
    command.ExportPath = params.ReadStringParam("ExportPath");
    if constexpr (kHasExportSize<Command>) command.ExportSize = params.ReadInt64Param("ExportSize");
    return command.Cameras.Deserialize(params.ReadBytesView("Cameras", true));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool TCommCommandPlaybackTimelineData::SaveParams(TCommParams& params) const {
  try {
    params.CreateIntegerParam("ErrorCode", ErrorCode);
    params.CreateIntegerParam("ResponseType", ResponseType);
    params.CreateBytesParam("Data", EncodeTimelineDataList(Data, true));
    params.CreateIntegerParam("Progress", Progress);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandPlaybackTimelineData::LoadParams(TCommParams& params) {
  try {
    ErrorCode = ReadEnumParam<TPlaybackErrorCode>(params, "ErrorCode");
    ResponseType = ReadEnumParam<TPlaybackTimelineDataResponseType>(params, "ResponseType");
    Progress = params.ReadIntegerParam("Progress");
    return DecodeTimelineDataList(params.ReadBytesView("Data", true), Data, true);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandPlaybackExportStart::SaveParams(TCommParams& params) const { return SaveExport(*this, params); }

bool TCommCommandPlaybackExportStart::LoadParams(TCommParams& params) { return LoadExport(*this, params); }

bool TCommCommandPlaybackExportEnd::SaveParams(TCommParams& params) const { return SaveExport(*this, params); }

bool TCommCommandPlaybackExportEnd::LoadParams(TCommParams& params) { return LoadExport(*this, params); }

bool TCommCommandPlaybackArchivedRecords::SaveParams(TCommParams& params) const {
  try {
    params.CreateStringParam("Camera", Camera);
    WriteListParam(params, "Archive", Archive, false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandPlaybackArchivedRecords::LoadParams(TCommParams& params) {
  try {
    Camera = params.ReadStringParam("Camera", true);
  } catch (const std::exception&) {
    return false;
  }
  return ReadListParam(params, "Archive", Archive, false);
}

void RegisterPlaybackLibraryCommands() {
  RegisterCommCommand<TCommCommandPlaybackOpenSession>();
  RegisterCommCommand<TCommCommandPlaybackSessionOpened>();
  RegisterCommCommand<TCommCommandPlaybackCloseSession>();
  RegisterCommCommand<TCommCommandPlaybackExtendSession>();
  RegisterCommCommand<TCommCommandPlaybackSessionUpdated>();
  RegisterCommCommand<TCommCommandPlaybackSessionMessage>();
  RegisterCommCommand<TCommCommandPlaybackGetFrame>();
  RegisterCommCommand<TCommCommandPlaybackFrame>();
  RegisterCommCommand<TCommCommandPlaybackGetTimelineData>();
  RegisterCommCommand<TCommCommandPlaybackTimelineData>();
  RegisterCommCommand<TCommCommandPlaybackGetSnapshot>();
  RegisterCommCommand<TCommCommandPlaybackSnapshot>();
  RegisterCommCommand<TCommCommandPlaybackClearPendingSnapshots>();
  RegisterCommCommand<TCommCommandPlaybackExportStart>();
  RegisterCommCommand<TCommCommandPlaybackExportEnd>();
  RegisterCommCommand<TCommCommandPlaybackGetArchivedRecords>();
  RegisterCommCommand<TCommCommandPlaybackArchivedRecords>();
}

}  // namespace ostravix

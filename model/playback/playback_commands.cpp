/*
 * Hand-written codecs for the playback fields that the field list cannot carry: the timeline item
 * list, the export's camera string array and the archive date list. This file also registers the
 * command classes. Each codec catches exceptions raised by parameter reads and writes and reports
 * them as false. The two export commands share one codec, which a subclass extends through
 * SaveOwnParams and LoadOwnParams.
 */
#include "model/playback/playback_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandPlaybackTimelineData::SaveParams(TCommParams& params) const {
  try {
    params.CreateIntegerParam("ErrorCode", ErrorCode);
    params.CreateIntegerParam("ResponseType", ResponseType);
    // Data is always compressed (true), even for an empty list; the load decompresses to match.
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
    // Data is decoded last, so a list that fails to decode still leaves ErrorCode, ResponseType
    // and Progress assigned.
    return DecodeTimelineDataList(params.ReadBytesView("Data", true), Data, true);
  } catch (const std::exception&) {
    return false;
  }
}

bool TPlaybackExportCommand::SaveParams(TCommParams& params) const {
  try {
    params.CreateBytesParam("Cameras", Cameras.Serialize());
    params.CreateDateTimeParam("RangeStart", RangeStart);
    params.CreateDateTimeParam("RangeEnd", RangeEnd);
    params.CreateStringParam("ExportPath", ExportPath);
    // The subclass hook runs after ExportPath, which puts ExportEnd's ExportSize after the shared
    // keys. An exception it raises fails the save like any other write.
    SaveOwnParams(params);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TPlaybackExportCommand::LoadParams(TCommParams& params) {
  try {
    RangeStart = params.ReadDateTimeParam("RangeStart");
    RangeEnd = params.ReadDateTimeParam("RangeEnd");
    ExportPath = params.ReadStringParam("ExportPath");
    // The hook runs before Cameras. If its read raises, the load returns false and Cameras keeps
    // whatever it held before.
    LoadOwnParams(params);
    // Empty bytes are no string-array block.
    return Cameras.Deserialize(params.ReadBytesView("Cameras", true));
  } catch (const std::exception&) {
    return false;
  }
}

void TCommCommandPlaybackExportEnd::SaveOwnParams(TCommParams& params) const {
  params.CreateInt64Param("ExportSize", ExportSize);
}

void TCommCommandPlaybackExportEnd::LoadOwnParams(TCommParams& params) {
  ExportSize = params.ReadInt64Param("ExportSize");
}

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
  // ReadListParam sits outside the try, and its result is the load's answer. false means the list
  // is not compressed, matching SaveParams.
  return ReadListParam(params, "Archive", Archive, false);
}

// The order follows the header. TPlaybackExportCommand is not registered; it is only a shared
// base.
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

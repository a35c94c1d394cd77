// The playback commands: opening, extending and closing a playback session, fetching
// frames, the timeline and snapshots, exporting a time range of several cameras and
// listing a camera's archived days. Registered so that frames bearing these names decode
// and encode; this server acts on none of them: an export path is carried, never opened,
// and frames and snapshots are carried, never decoded.
//
// Commands without a codec of their own travel by field list.
#pragma once

#include <cstdint>

#include "core/protocol/comm_command.h"
#include "core/serialization/serializable_lists.h"
#include "core/serialization/string_array.h"
#include "model/playback/playback_data.h"
#include "model/playback/playback_timeline.h"

namespace ostravix {

class TCommCommandPlaybackOpenSession : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackOpenSession, TCommCommand,
             QRV_F(SessionData));
  TPlaybackSessionData SessionData;
};

class TCommCommandPlaybackSessionOpened : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackSessionOpened, TCommCommand,
             QRV_F(SessionInfo));
  TPlaybackSessionInfo SessionInfo;
};

class TCommCommandPlaybackCloseSession : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackCloseSession, TCommCommand);
};

class TCommCommandPlaybackExtendSession : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackExtendSession, TCommCommand,
             QRV_F(ExtendToMax),
             QRV_F(FinalTimestamp));
  bool ExtendToMax = false;
  TDateTime FinalTimestamp;
};

class TCommCommandPlaybackSessionUpdated : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackSessionUpdated, TCommCommand,
             QRV_F(SessionInfo));
  TPlaybackSessionInfo SessionInfo;
};

class TCommCommandPlaybackSessionMessage : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackSessionMessage, TCommCommand,
             QRV_F(MsgType),
             QRV_F(Msg));
  TPlaybackMsgType MsgType = pmNone;
  String Msg;
};

class TCommCommandPlaybackGetFrame : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackGetFrame, TCommCommand,
             QRV_F(RequestID),
             QRV_F(FrameIndex),
             QRV_F(MetadataOnly));
  int32_t RequestID = 0;
  int64_t FrameIndex = 0;
  bool MetadataOnly = false;
};

// The answer to a frame request: its own fields, then the request's.
class TCommCommandPlaybackFrame : public TCommCommandPlaybackGetFrame {
  QRV_OBJECT(TCommCommandPlaybackFrame, TCommCommandPlaybackGetFrame,
             QRV_F(ErrorCode),
             QRV_F(Metadata),
             QRV_F(Data));
  TPlaybackErrorCode ErrorCode = peNone;
  TPlaybackMetadata Metadata;
  TBytes Data;  // the compressed frame
};

class TCommCommandPlaybackGetTimelineData : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackGetTimelineData, TCommCommand,
             QRV_F(Operation),
             QRV_F(IdentifyFrameType));
  TPlaybackGetTimelineDataOperation Operation = tdoStart;
  bool IdentifyFrameType = false;
};

// "ErrorCode" Integer (ordinal) | "ResponseType" Integer (ordinal) | "Data" Bytes (the
// timeline block, always compressed, also when empty) | "Progress" Integer. Loading needs
// the three Integers (the low byte of each ordinal is kept), then decodes "Data" (absent:
// empty) and answers DecodeTimelineDataList's result. The command owns the items in Data.
class TCommCommandPlaybackTimelineData : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackTimelineData, TCommCommand,
             QRV_F(ErrorCode),
             QRV_F(ResponseType),
             QRV_UNSUPPORTED_F(Data),
             QRV_F(Progress));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TPlaybackErrorCode ErrorCode = peNone;
  TPlaybackTimelineDataResponseType ResponseType = tdrContainsData;
  TPlaybackTimelineDataList Data;
  int32_t Progress = 0;
};

class TCommCommandPlaybackGetSnapshot : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackGetSnapshot, TCommCommand,
             QRV_F(RequestID),
             QRV_F(Timestamp),
             QRV_F(Width),
             QRV_F(Height));
  int32_t RequestID = 0;
  TDateTime Timestamp;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TCommCommandPlaybackSnapshot : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackSnapshot, TCommCommand,
             QRV_F(ErrorCode),
             QRV_F(RequestID),
             QRV_F(Timestamp),
             QRV_F(JPEGSnapshot));
  TPlaybackSessionSnapshotErrorCode ErrorCode = srNone;
  int32_t RequestID = 0;
  TDateTime Timestamp;
  TBytes JPEGSnapshot;
};

class TCommCommandPlaybackClearPendingSnapshots : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackClearPendingSnapshots, TCommCommand);
};

// The keys both export commands share: "Cameras" Bytes (string array) | "RangeStart"
// DateTime | "RangeEnd" DateTime | "ExportPath" String. Loading needs the range and the
// path, then reads "Cameras" last: the load answers the array's result, so an absent
// "Cameras" (no block) fails it. Never sent itself.
class TPlaybackExportCommand : public TCommCommand {
  QRV_OBJECT(TPlaybackExportCommand, TCommCommand,
             QRV_UNSUPPORTED_F(Cameras),
             QRV_F(RangeStart),
             QRV_F(RangeEnd),
             QRV_F(ExportPath));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSerializableStringArray Cameras;
  TDateTime RangeStart;
  TDateTime RangeEnd;
  String ExportPath;

protected:
  // A subclass's own keys, written after "ExportPath" and read before "Cameras"; they
  // raise as the block's reads do.
  virtual void SaveOwnParams(TCommParams&) const {}
  virtual void LoadOwnParams(TCommParams&) {}
};

class TCommCommandPlaybackExportStart : public TPlaybackExportCommand {
  QRV_OBJECT(TCommCommandPlaybackExportStart, TPlaybackExportCommand);
};

// "ExportSize" Int64 after the shared keys, needed by the load.
class TCommCommandPlaybackExportEnd : public TPlaybackExportCommand {
  QRV_OBJECT(TCommCommandPlaybackExportEnd, TPlaybackExportCommand,
             QRV_F(ExportSize));

  int64_t ExportSize = 0;  // bytes

protected:
  void SaveOwnParams(TCommParams& params) const override;
  void LoadOwnParams(TCommParams& params) override;
};

class TCommCommandPlaybackGetArchivedRecords : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackGetArchivedRecords, TCommCommand,
             QRV_F(Camera));
  String Camera;
};

// "Camera" String | "Archive" Bytes (date-time list, not compressed). Both optional: an
// absent "Archive" is an empty list; the load answers the list's result.
class TCommCommandPlaybackArchivedRecords : public TCommCommand {
  QRV_OBJECT(TCommCommandPlaybackArchivedRecords, TCommCommand,
             QRV_F(Camera),
             QRV_UNSUPPORTED_F(Archive));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  String Camera;
  TSerializableDateTimeList Archive;  // the days with recordings
};

// Registers the 17 classes above in the order declared here.
void RegisterPlaybackLibraryCommands();

}  // namespace ostravix

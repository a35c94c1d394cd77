// Playback records: a playback session on one camera and time period, what the server
// found for it, the metadata of a fetched frame and the answer to a snapshot request.
//
// Every record travels by field list (core/serialization/record_serialization.h):
// enumerations and Booleans as value names, date-times (dates and times of day included)
// as Double, nested records as Bytes.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/common_types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"

namespace ostravix {

QRV_ENUM(TPlaybackErrorCode, uint8_t, peNone, peSessionNotOpened, peErrorReadingFrame, peInternalDatabaseError,
         peDecodingError, peDecryptionError);
QRV_ENUM(TPlaybackMsgType, uint8_t, pmNone, pmInfo, pmWarning, pmError);
QRV_ENUM(TPlaybackSessionSnapshotErrorCode, uint8_t, srNone, srSnapshotNotFound, srError);
// Where the recording is read from.
QRV_ENUM(TPlaybackSourceStorage, uint8_t, psHotStorage, psColdStorage, psEdgeStorage);
QRV_ENUM(TSnapshotRetrieverResult, uint8_t, srrOK, srrImageNotFound, srrDecodingError, srrDatabaseError);
QRV_ENUM(TPlaybackSnapshotResizeType, uint8_t, rsFull, rsSizeTo, rsMax);
QRV_ENUM(TPlaybackGetTimelineDataOperation, uint8_t, tdoStart, tdoContinue);
QRV_ENUM(TPlaybackTimelineDataResponseType, uint8_t, tdrContainsData, tdrContainsProgress, tdrEnd, tdrError);

// A period either as the last SecondsAgo seconds or between two dates and times of day.
struct TPlaybackTimePeriod {
  QRV_RECORD(TPlaybackTimePeriod,
             QRV_F(SecondsAgo),
             QRV_F(InitialDate),
             QRV_F(InitialTime),
             QRV_F(FinalDate),
             QRV_F(FinalTime));
  int32_t SecondsAgo = 0;
  TDateTime InitialDate;
  TDateTime InitialTime;
  TDateTime FinalDate;
  TDateTime FinalTime;

  bool operator==(const TPlaybackTimePeriod&) const = default;
};

struct TPlaybackSessionData {
  QRV_RECORD(TPlaybackSessionData,
             QRV_F(ID),
             QRV_F(Camera),
             QRV_F(MediaKind),
             QRV_F(TimePeriod),
             QRV_F(SourceStorage));
  String ID;
  String Camera;
  TMediaKind MediaKind = mkVideo;
  TPlaybackTimePeriod TimePeriod;
  TPlaybackSourceStorage SourceStorage = psHotStorage;

  bool operator==(const TPlaybackSessionData&) const = default;
};

struct TPlaybackSessionInfo {
  QRV_RECORD(TPlaybackSessionInfo,
             QRV_F(Data),
             QRV_F(RecordCount),
             QRV_F(FirstTimestamp),
             QRV_F(LastTimestamp));
  TPlaybackSessionData Data;
  int32_t RecordCount = 0;
  TDateTime FirstTimestamp;
  TDateTime LastTimestamp;

  bool operator==(const TPlaybackSessionInfo&) const = default;
};

struct TPlaybackMetadata {
  QRV_RECORD(TPlaybackMetadata,
             QRV_F(FrameNum),
             QRV_F(Watermark),
             QRV_F(FrameType),
             QRV_F(Timestamp),
             QRV_F(FPS),
             QRV_F(PriorTimestamp),
             QRV_F(NextTimestamp));
  int64_t FrameNum = 0;
  bool Watermark = false;
  int32_t FrameType = 0;  // a video frame type code
  TDateTime Timestamp;
  int32_t FPS = 0;
  TDateTime PriorTimestamp;
  TDateTime NextTimestamp;

  bool operator==(const TPlaybackMetadata&) const = default;
};

// Snapshot is a picture as the server stored it; this system never decodes it.
struct TPlaybackSnapshotResponse {
  QRV_RECORD(TPlaybackSnapshotResponse,
             QRV_F(Camera),
             QRV_F(Snapshot),
             QRV_F(Result));
  String Camera;
  TBytes Snapshot;
  TSnapshotRetrieverResult Result = srrOK;

  bool operator==(const TPlaybackSnapshotResponse&) const = default;
};

// Snapshot answers in insertion order, each by field list. No command of this system
// carries it.
class TPlaybackSnapshotResponseList : public TSerializableSimpleDataList<TPlaybackSnapshotResponse> {};

}  // namespace ostravix

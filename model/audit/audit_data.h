// The audit trail's records: one audit entry (when, who, from where, what was done to which
// object), the search a client asks a server for, and the criteria of a filtered search.
//
// Every record travels by field list (core/serialization/record_serialization.h):
// enumerations as their value names exactly as declared here, misspellings included
// ("aoWebServerCofiguration", "aoAchiving"); date-times as Double; criteria as Bytes.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"

namespace ostravix {

// The kind of object an entry is about. Ordinal 8 was never given a value: it has no name,
// so it travels as the empty text and no text reads as it.
QRV_ENUM(TAuditObjectType, uint8_t, aoNone, aoServerConfiguration, aoDirectory, aoAlertContact, aoAlertGroup,
         aoUser, aoCamera, aoLogServerConfiguration, aoWebServerCofiguration = 9, aoIPFilter, aoScreenStyle,
         aoEventLogConfiguration, aoView, aoDiskLimit, aoAdvancedSearch, aoMediaPlayback, aoAchiving, aoIODevice,
         aoUserGroup, aoIP, aoNetworkUnit, aoMap, aoPlaybackView, aoMediaProfile, aoAlarmOutputAction,
         aoScheduledEvent, aoLPRList, aoGlobalEvent, aoAnalyticsConfiguration, aoLPRConfiguration, aoServer,
         aoPublicView, aoCameraPrivacyMode, aoAudioOutputDeviceGroup, aoRTSPInterface,
         aoRTSPInterfaceConfiguration, aoCameraPTZ, aoLPREvent, aoLPRPlate, aoMediaPlaybackExportation,
         aoBookmark, aoFailoverServerMonitor, aoLPRPlateCategoryGroup, aoWebPage, aoEdgeRecordingSettings,
         aoAnalyticsConfigurationsOptions, aoLPRConfigurationsOptions, aoReportAuthenticationSettings,
         aoUsersOptions, aoCameraGroup, aoOperationalMap, aoAudioClip, aoRecordingLock);
// What happened.
QRV_ENUM(TAuditEvent, uint8_t, aeNone, aeAdded, aeConnected, aeDisconnected, aeBlocked, aeUnblocked, aeReset,
         aeModified, aeDeleted, aeCreated, aeActivated, aeDeactivated, aeStarted, aeGrantedRight, aeDeniedRight,
         aeViewed, aeLogin, aeError, aeStartControl, aeLogout, aeEnded);
QRV_ENUM(TAuditCategory, uint8_t, acNone, acUserAction, acServerConnection);
QRV_ENUM(TAuditEventType, uint8_t, etNone, etInfo, etWarning, etError);

// One audit entry.
struct TAuditData {
  QRV_RECORD(TAuditData,
             QRV_F(DateTime),
             QRV_F(User),
             QRV_F(IP),
             QRV_F(Event),
             QRV_F(ObjectType),
             QRV_F(ObjectName),
             QRV_F(Complement),
             QRV_F(EventType),
             QRV_F(Category));
  TDateTime DateTime;
  String User;
  String IP;
  TAuditEvent Event = aeNone;
  TAuditObjectType ObjectType = aoNone;
  String ObjectName;
  String Complement;
  TAuditEventType EventType = etNone;
  TAuditCategory Category = acNone;

  bool operator==(const TAuditData&) const = default;
};

// A search by period, category and keyword.
struct TAuditSearchData {
  QRV_RECORD(TAuditSearchData,
             QRV_F(InitialDateTime),
             QRV_F(FinalDateTime),
             QRV_F(Category),
             QRV_F(Keyword),
             QRV_F(Exact));
  TDateTime InitialDateTime;
  TDateTime FinalDateTime;
  TAuditCategory Category = acNone;
  String Keyword;
  bool Exact = false;

  bool operator==(const TAuditSearchData&) const = default;
};

// The events and object types a server can filter by, each list in a form the server and
// its clients choose; this system carries the bytes as they are.
struct TAuditQueryAvailableFilter {
  QRV_RECORD(TAuditQueryAvailableFilter,
             QRV_F(Event),
             QRV_F(ObjectType));
  TBytes Event;
  TBytes ObjectType;

  bool operator==(const TAuditQueryAvailableFilter&) const = default;
};

// The criteria of a filtered search, one serialized criterion each, carried as they are.
struct TAuditQueryFilter {
  QRV_RECORD(TAuditQueryFilter,
             QRV_F(DateTime),
             QRV_F(EventType),
             QRV_F(Category),
             QRV_F(Event),
             QRV_F(ObjectType),
             QRV_F(Keyword));
  TBytes DateTime;
  TBytes EventType;
  TBytes Category;
  TBytes Event;
  TBytes ObjectType;
  TBytes Keyword;

  bool operator==(const TAuditQueryFilter&) const = default;
};

// Audit entries in the order found, each by field list.
class TAuditList : public TSerializableSimpleDataList<TAuditData> {};

}  // namespace ostravix

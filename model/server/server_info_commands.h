// The server-information commands. Each TCommCommandGet... class carries nothing and asks
// for the class of the same name without "Get"; the answers below carry their fields by
// field list, except the four that write their one or two Bytes parameters themselves
// (ServerFeatures, ServerInfo, ServerDiskUsage, ServerIPList). All are registered so that
// frames bearing these names decode and encode; no handler of this server acts on them.
#pragma once

#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/common_types.h"
#include "core/serialization/serializable_lists.h"
#include "model/server/server_info.h"

namespace ostravix {

class TCommCommandGetServerID : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerID, TCommCommand);
};

// "ID": String.
class TCommCommandServerID : public TCommCommand {
  QRV_OBJECT(TCommCommandServerID, TCommCommand,
             QRV_F(ID));
  TCommCommandServerID() = default;
  explicit TCommCommandServerID(String id) : ID(std::move(id)) {}

  String ID;
};

class TCommCommandGetServerType : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerType, TCommCommand);
};

// "ServerType": String ("msNone"...); "IsFailover": String ("True"/"False").
class TCommCommandServerType : public TCommCommand {
  QRV_OBJECT(TCommCommandServerType, TCommCommand,
             QRV_F(ServerType),
             QRV_F(IsFailover));
  TCommCommandServerType() = default;
  TCommCommandServerType(TServerMasterSlaveType serverType, bool isFailover)
      : ServerType(serverType), IsFailover(isFailover) {}

  TServerMasterSlaveType ServerType = msNone;
  bool IsFailover = false;
};

class TCommCommandGetSlaveServerSyncItems : public TCommCommand {
  QRV_OBJECT(TCommCommandGetSlaveServerSyncItems, TCommCommand);
};

// "SyncItems": Bytes, the set's one byte.
class TCommCommandSlaveServerSyncItems : public TCommCommand {
  QRV_OBJECT(TCommCommandSlaveServerSyncItems, TCommCommand,
             QRV_F(SyncItems));
  TCommCommandSlaveServerSyncItems() = default;
  explicit TCommCommandSlaveServerSyncItems(TServerMasterSlaveSyncItemTypes syncItems) : SyncItems(syncItems) {}

  TServerMasterSlaveSyncItemTypes SyncItems;
};

class TCommCommandGetServerFeatures : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerFeatures, TCommCommand);
};

// "Features": Bytes, the field-list block of TServerFeatures (absent: read as empty).
class TCommCommandServerFeatures : public TCommCommand {
  QRV_OBJECT(TCommCommandServerFeatures, TCommCommand,
             QRV_F(Features));
  TCommCommandServerFeatures() = default;
  explicit TCommCommandServerFeatures(const TServerFeatures& features) : Features(features) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TServerFeatures Features;
};

class TCommCommandGetServerTime : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerTime, TCommCommand);
};

// "LocalTime", "UTCTime": Double.
class TCommCommandServerTime : public TCommCommand {
  QRV_OBJECT(TCommCommandServerTime, TCommCommand,
             QRV_F(LocalTime),
             QRV_F(UTCTime));
  TCommCommandServerTime() = default;
  TCommCommandServerTime(TDateTime localTime, TDateTime utcTime) : LocalTime(localTime), UTCTime(utcTime) {}

  TDateTime LocalTime;
  TDateTime UTCTime;
};

class TCommCommandGetServerInfo : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerInfo, TCommCommand);
};

// "Info": Bytes, the explicit-key block of TServerInfo; "SlaveConnections": Bytes, the
// zlib-compressed serialized list. The list is loaded only when "Info" loads, and the load
// answers the list's result.
class TCommCommandServerInfo : public TCommCommand {
  QRV_OBJECT(TCommCommandServerInfo, TCommCommand,
             QRV_F(Info),
             QRV_UNSUPPORTED_F(SlaveConnections));
  TCommCommandServerInfo() = default;
  explicit TCommCommandServerInfo(const TServerInfo& info) : Info(info) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TServerInfo Info;
  TSlaveServerConnectionInfoList SlaveConnections;
};

class TCommCommandGetServerDiskUsage : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerDiskUsage, TCommCommand);
};

// "Usage": Bytes, the serialized list, not compressed.
class TCommCommandServerDiskUsage : public TCommCommand {
  QRV_OBJECT(TCommCommandServerDiskUsage, TCommCommand,
             QRV_UNSUPPORTED_F(Usage));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TServerDiskUsageList Usage;
};

// "Title", "MessageText": String; "MessageType": String ("tmInformacao"...).
class TCommCommandServerMessage : public TCommCommand {
  QRV_OBJECT(TCommCommandServerMessage, TCommCommand,
             QRV_F(Title),
             QRV_F(MessageText),
             QRV_F(MessageType));
  TCommCommandServerMessage() = default;
  TCommCommandServerMessage(String title, String messageText, TTipoMensagemServidor messageType)
      : Title(std::move(title)), MessageText(std::move(messageText)), MessageType(messageType) {}

  String Title;
  String MessageText;
  TTipoMensagemServidor MessageType = tmInformacao;
};

// Asks for a manual backup of the server's system.
class TCommCommandStartManualSystemBackup : public TCommCommand {
  QRV_OBJECT(TCommCommandStartManualSystemBackup, TCommCommand);
};

// Reports the end of a manual system backup.
class TCommCommandManualSystemBackupComplete : public TCommCommand {
  QRV_OBJECT(TCommCommandManualSystemBackupComplete, TCommCommand);
};

class TCommCommandGetServerIPList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerIPList, TCommCommand);
};

// "IPs": Bytes, the serialized string list, not compressed.
class TCommCommandServerIPList : public TCommCommand {
  QRV_OBJECT(TCommCommandServerIPList, TCommCommand,
             QRV_UNSUPPORTED_F(IPs));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSerializableStringList IPs;
};

// "APIKey": String, the map service key the server hands to its clients.
class TCommCommandServerGMapsConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandServerGMapsConfig, TCommCommand,
             QRV_F(APIKey));
  TCommCommandServerGMapsConfig() = default;
  explicit TCommCommandServerGMapsConfig(String apiKey) : APIKey(std::move(apiKey)) {}

  String APIKey;
};

// Registers the twenty classes above, in this order.
void RegisterServerInfoLibraryCommands();

}  // namespace ostravix

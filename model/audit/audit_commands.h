// The audit commands: inserting an audit entry and the steps of an audit search between a
// client and a server (start, fetch next, data, complete, stop, error). Registered so that
// frames bearing these names decode and encode; this server acts on none of them and
// keeps no search state.
//
// Commands without a codec of their own travel by field list.
#pragma once

#include "core/protocol/comm_command.h"
#include "model/audit/audit_data.h"

namespace ostravix {

// Category holds an event type ("etWarning"), not a category, as peers send it.
class TCommCommandAuditInsert : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditInsert, TCommCommand,
             QRV_F(Event),
             QRV_F(ObjectType),
             QRV_F(ObjectName),
             QRV_F(Details),
             QRV_F(Category));
  TAuditEvent Event = aeNone;
  TAuditObjectType ObjectType = aoNone;
  String ObjectName;
  String Details;
  TAuditEventType Category = etNone;
};

class TCommCommandAuditStartSearch : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditStartSearch, TCommCommand,
             QRV_F(SearchData));
  TAuditSearchData SearchData;
};

class TCommCommandAuditQueryStartSearch : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditQueryStartSearch, TCommCommand,
             QRV_F(Filter));
  TAuditQueryFilter Filter;
};

class TCommCommandAuditQueryGetAvailableFilters : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditQueryGetAvailableFilters, TCommCommand);
};

class TCommCommandAuditQueryAvailableFilters : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditQueryAvailableFilters, TCommCommand,
             QRV_F(Data));
  TAuditQueryAvailableFilter Data;
};

class TCommCommandAuditSearchComplete : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditSearchComplete, TCommCommand);
};

// "ServerID" String | "List" Bytes: RecordList's block, compressed. Loading reads an absent
// "ServerID" as empty and an absent or mistyped "List", or one that does not inflate, as
// no entries; it answers the list's result (False at the first entry missing or damaged).
class TCommCommandAuditSearchData : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditSearchData, TCommCommand,
             QRV_F(ServerID),
             QRV_UNSUPPORTED_F(RecordList));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  String ServerID;  // the answering server
  TAuditList RecordList;
};

class TCommCommandAuditSearchStop : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditSearchStop, TCommCommand);
};

class TCommCommandAuditSearchFetchNext : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditSearchFetchNext, TCommCommand);
};

class TCommCommandAuditSearchError : public TCommCommand {
  QRV_OBJECT(TCommCommandAuditSearchError, TCommCommand,
             QRV_F(ServerID));
  String ServerID;
};

// Registers the 10 classes above in the order declared here.
void RegisterAuditLibraryCommands();

}  // namespace ostravix

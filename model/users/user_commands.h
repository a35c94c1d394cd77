// The users commands: clients list, read, change and manage users and groups and the
// users options. Registered so that frames bearing these names decode and encode; no
// handler of this server acts on them, so no right named here is checked by this server.
//
// Commands without a codec of their own travel by field list. Compressed lists are Bytes
// holding the list block deflated (core/base/compression.h); a value that is absent,
// mistyped or does not inflate reads as an empty list.
#pragma once

#include "core/protocol/comm_command.h"
#include "model/registration/registration_commands.h"
#include "model/users/user_data.h"
#include "model/users/user_rights.h"

namespace ostravix {

class TCommCommandGetUserDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUserDataList, TCommCommand,
             QRV_F(ExtendedInfo));
  bool ExtendedInfo = false;
};

// "Users" Bytes (compressed) | "ExtendedInfo" Bytes (not compressed). Loading reads
// "Users" and, only when that list loads, "ExtendedInfo"; the answer of the last list read.
class TCommCommandUserDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandUserDataList, TCommCommand,
             QRV_UNSUPPORTED_F(Users),
             QRV_UNSUPPORTED_F(ExtendedInfo));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TUserDataList Users;
  TExtendedUserInfoList ExtendedInfo;
};

class TCommCommandGetUserNames : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUserNames, TCommCommand);
};

// Users: the names, in a form the server chooses.
class TCommCommandUserNames : public TCommCommand {
  QRV_OBJECT(TCommCommandUserNames, TCommCommand,
             QRV_F(Users));
  String Users;
};

class TCommCommandGetUser : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUser, TCommCommand,
             QRV_F(Name));
  String Name;
};

// "Data" Bytes (the user by field list) | "RegistrationError" Integer. Loading reads
// "RegistrationError" first and "Data" (absent: empty) only when that succeeded.
class TCommCommandUser : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandUser, TCommCommandRegistrationResult,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TDadosUsuario Data;
};

class TCommCommandUserErrorWeakPassword : public TCommCommand {
  QRV_OBJECT(TCommCommandUserErrorWeakPassword, TCommCommand,
             QRV_F(User));
  String User;
};

class TCommCommandUserRequestChangePassword : public TCommCommand {
  QRV_OBJECT(TCommCommandUserRequestChangePassword, TCommCommand,
             QRV_F(Reason));
  TUserChangePasswordReason Reason = crWeakPassword;
};

class TCommCommandUserWeakPasswordNotification : public TCommCommand {
  QRV_OBJECT(TCommCommandUserWeakPasswordNotification, TCommCommand);
};

// "Users" Bytes (compressed). The load answers the list's.
class TCommCommandSetUsers : public TCommCommand {
  QRV_OBJECT(TCommCommandSetUsers, TCommCommand,
             QRV_UNSUPPORTED_F(Users));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TUserDataList Users;
};

class TCommCommandBlockUser : public TCommCommand {
  QRV_OBJECT(TCommCommandBlockUser, TCommCommand,
             QRV_F(User));
  String User;
};

class TCommCommandUserPolicies : public TCommCommand {
  QRV_OBJECT(TCommCommandUserPolicies, TCommCommand,
             QRV_F(Data));
  TUserPolicies Data;
};

class TCommCommandUserWatermark : public TCommCommand {
  QRV_OBJECT(TCommCommandUserWatermark, TCommCommand,
             QRV_F(Data));
  TUserOwnershipIdentificationWatermark Data;
};

class TCommCommandGetUserGroupDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUserGroupDataList, TCommCommand,
             QRV_F(ExtendedInfo));
  bool ExtendedInfo = false;
};

// As TCommCommandUserDataList over "Groups".
class TCommCommandUserGroupDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandUserGroupDataList, TCommCommand,
             QRV_UNSUPPORTED_F(Groups),
             QRV_UNSUPPORTED_F(ExtendedInfo));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TUserGroupDataList Groups;
  TExtendedUserGroupInfoList ExtendedInfo;
};

class TCommCommandGetUserGroupNames : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUserGroupNames, TCommCommand);
};

class TCommCommandUserGroupNames : public TCommCommand {
  QRV_OBJECT(TCommCommandUserGroupNames, TCommCommand,
             QRV_F(UserGroups));
  String UserGroups;
};

class TCommCommandGetUserGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUserGroup, TCommCommand,
             QRV_F(Name));
  String Name;
};

// As TCommCommandUser over a group.
class TCommCommandUserGroup : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandUserGroup, TCommCommandRegistrationResult,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TUserGroupData Data;
};

// "Groups" Bytes (compressed). The load answers the list's.
class TCommCommandSetUserGroups : public TCommCommand {
  QRV_OBJECT(TCommCommandSetUserGroups, TCommCommand,
             QRV_UNSUPPORTED_F(Groups));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TUserGroupDataList Groups;
};

// A plain command without parameters (not an OK answer).
class TCommCommandUserGroupsOK : public TCommCommand {
  QRV_OBJECT(TCommCommandUserGroupsOK, TCommCommand);
};

// Password is a secret of the domain account used for the query.
class TCommCommandGetDomainUserDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetDomainUserDataList, TCommCommand,
             QRV_F(Domain),
             QRV_F(Username),
             QRV_F(Password),
             QRV_F(Filter));
  String Domain;
  String Username;
  String Password;
  String Filter;
};

// "Error" Integer (ordinal; the low byte is kept) | "List" Bytes (compressed). Loading
// needs "Error" as an Integer, then answers the list's.
class TCommCommandDomainUserDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandDomainUserDataList, TCommCommand,
             QRV_F(Error),
             QRV_UNSUPPORTED_F(List));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TActiveDirectoryError Error = adOk;
  TDomainUserDataList List;
};

class TCommCommandGetUsersOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandGetUsersOptions, TCommCommand);
};

class TCommCommandSetUsersOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandSetUsersOptions, TCommCommand,
             QRV_F(Data));
  TUsersOptions Data;
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandSetUsersOptionsOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandSetUsersOptionsOK, TCommCommandRegistrationResult);
};

class TCommCommandUsersOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandUsersOptions, TCommCommand,
             QRV_F(Data));
  TUsersOptions Data;
};

// Registers the 27 classes above in the order declared here.
void RegisterUsersLibraryCommands();

}  // namespace ostravix

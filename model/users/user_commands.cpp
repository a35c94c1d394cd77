/*
 * Encodes and decodes the parameters of the users commands that carry lists or a registration
 * result, and registers every users command. The user and group listings share two templates:
 * saving writes the records compressed and then the extended information uncompressed, and loading
 * reads them back in that order, stopping at the first list that fails. The single-record replies
 * hand their Data to the registration-result helpers. The domain list reply is the one save here
 * that catches exceptions and answers false; the others let a write exception reach the caller.
 */
#include "model/users/user_commands.h"

#include <exception>
#include <string_view>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {
namespace {

// One wire name serves both the user and the group listings; only the records' field name differs
// between them.
constexpr std::string_view kExtendedInfo = "ExtendedInfo";

// The listing answers: the records compressed under name, then the extended information
// uncompressed. An exception while writing passes to the caller.
template <class List, class Extended>
bool SaveListing(TCommParams& params, std::string_view name, const List& list, const Extended& extended) {
  WriteListParam(params, name, list, true);
  WriteListParam(params, kExtendedInfo, extended, false);
  return true;
}

// The extended information is read only when the records load.
template <class List, class Extended>
bool LoadListing(TCommParams& params, std::string_view name, List& list, Extended& extended) {
  return ReadListParam(params, name, list, true) && ReadListParam(params, kExtendedInfo, extended, false);
}

}  // namespace

bool TCommCommandUserDataList::SaveParams(TCommParams& params) const {
  return SaveListing(params, "Users", Users, ExtendedInfo);
}

bool TCommCommandUserDataList::LoadParams(TCommParams& params) {
  return LoadListing(params, "Users", Users, ExtendedInfo);
}

bool TCommCommandUser::SaveParams(TCommParams& params) const { return SaveDataAndResult(params, Data); }

bool TCommCommandUser::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSetUsers::SaveParams(TCommParams& params) const {
  // The same compressed list encoding as the listings, but with no extended information, so this
  // frame carries one field.
  WriteListParam(params, "Users", Users, true);
  return true;
}

bool TCommCommandSetUsers::LoadParams(TCommParams& params) { return ReadListParam(params, "Users", Users, true); }

bool TCommCommandUserGroupDataList::SaveParams(TCommParams& params) const {
  return SaveListing(params, "Groups", Groups, ExtendedInfo);
}

bool TCommCommandUserGroupDataList::LoadParams(TCommParams& params) {
  return LoadListing(params, "Groups", Groups, ExtendedInfo);
}

bool TCommCommandUserGroup::SaveParams(TCommParams& params) const { return SaveDataAndResult(params, Data); }

bool TCommCommandUserGroup::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandSetUserGroups::SaveParams(TCommParams& params) const {
  WriteListParam(params, "Groups", Groups, true);
  return true;
}

bool TCommCommandSetUserGroups::LoadParams(TCommParams& params) {
  return ReadListParam(params, "Groups", Groups, true);
}

bool TCommCommandDomainUserDataList::SaveParams(TCommParams& params) const {
  try {
    // Error goes out through the integer writer, so the wire holds the enumeration's ordinal (adOk
    // as 0, adError as 1), not the value name that records use.
    params.CreateIntegerParam("Error", Error);
    WriteListParam(params, "List", List, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandDomainUserDataList::LoadParams(TCommParams& params) {
  // Error must load first. If it is absent or mistyped, the short-circuit skips the list, and List
  // is left as it was.
  return LoadEnumParam(params, "Error", Error) && ReadListParam(params, "List", List, true);
}

// Each call makes one command class known by its name, so frames bearing that name can decode and
// encode, including the field-list commands that have no codec in this file.
void RegisterUsersLibraryCommands() {
  RegisterCommCommand<TCommCommandGetUserDataList>();
  RegisterCommCommand<TCommCommandUserDataList>();
  RegisterCommCommand<TCommCommandGetUserNames>();
  RegisterCommCommand<TCommCommandUserNames>();
  RegisterCommCommand<TCommCommandGetUser>();
  RegisterCommCommand<TCommCommandUser>();
  RegisterCommCommand<TCommCommandUserErrorWeakPassword>();
  RegisterCommCommand<TCommCommandUserRequestChangePassword>();
  RegisterCommCommand<TCommCommandUserWeakPasswordNotification>();
  RegisterCommCommand<TCommCommandSetUsers>();
  RegisterCommCommand<TCommCommandBlockUser>();
  RegisterCommCommand<TCommCommandUserPolicies>();
  RegisterCommCommand<TCommCommandUserWatermark>();
  RegisterCommCommand<TCommCommandGetUserGroupDataList>();
  RegisterCommCommand<TCommCommandUserGroupDataList>();
  RegisterCommCommand<TCommCommandGetUserGroupNames>();
  RegisterCommCommand<TCommCommandUserGroupNames>();
  RegisterCommCommand<TCommCommandGetUserGroup>();
  RegisterCommCommand<TCommCommandUserGroup>();
  RegisterCommCommand<TCommCommandSetUserGroups>();
  RegisterCommCommand<TCommCommandUserGroupsOK>();
  RegisterCommCommand<TCommCommandGetDomainUserDataList>();
  RegisterCommCommand<TCommCommandDomainUserDataList>();
  RegisterCommCommand<TCommCommandGetUsersOptions>();
  RegisterCommCommand<TCommCommandSetUsersOptions>();
  RegisterCommCommand<TCommCommandSetUsersOptionsOK>();
  RegisterCommCommand<TCommCommandUsersOptions>();
}

}  // namespace ostravix

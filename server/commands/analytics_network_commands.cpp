/*
 * Prepares the configuration answer so the stored administrator password never leaves the server,
 * and registers the analytics command classes with the protocol's command mapping through one
 * RegisterCommCommand call per class.
 */
#include "server/commands/analytics_network_commands.h"

#include "core/protocol/command_mapping.h"

namespace ostravix {

TCommCommandOstravixConfig::TCommCommandOstravixConfig(const TOstravixConfig& ServerConfig, String NetworkNames)
    : ServerConfig(ServerConfig), NetworkNames(std::move(NetworkNames)) {
  // The qualifier matters because the parameter of the same name shadows the member. This clears
  // only the copy made in the initializer list, so the caller's configuration keeps its password.
  this->ServerConfig.General.AdminPassword.clear();
  // Like the password above, this is reset on the copy alone.
  this->ServerConfig.General.SaveAdminPassword = false;
}

// A class declared in the headers but missing from this list is not registered by this function,
// so a new command needs its own line here.
void RegisterAnalyticsNetworkCommands() {
  RegisterCommCommand<TCommCommandAnalyticsLoginRequired>();
  RegisterCommCommand<TCommCommandAnalyticsLogin>();
  RegisterCommCommand<TCommCommandAnalyticsLoginResponse>();
  RegisterCommCommand<TCommCommandAnalyticsPing>();
  RegisterCommCommand<TCommCommandAnalyticsPong>();
  RegisterCommCommand<TCommCommandAnalyticsGetServerHealth>();
  RegisterCommCommand<TCommCommandOstravixHealth>();
  RegisterCommCommand<TCommCommandAnalyticsGetServerConfig>();
  RegisterCommCommand<TCommCommandOstravixConfig>();
  RegisterCommCommand<TCommCommandAnalyticsSetServerConfig>();
  RegisterCommCommand<TCommCommandAnalyticsSetServerConfigResponse>();
  RegisterCommCommand<TCommCommandAnalyticsResetAdminPassword>();
  RegisterCommCommand<TCommCommandAnalyticsResetAdminPasswordResponse>();
  RegisterCommCommand<TCommCommandAnalyticsCreateSession>();
  RegisterCommCommand<TCommCommandAnalyticsCreateSessionResponse>();
  RegisterCommCommand<TCommCommandAnalyticsDeleteSession>();
  RegisterCommCommand<TCommCommandAnalyticsDeleteSessionResponse>();
  RegisterCommCommand<TCommCommandAnalyticsClearSessions>();
  RegisterCommCommand<TCommCommandAnalyticsClearSessionsResponse>();
  RegisterCommCommand<TCommCommandAnalyticsSessionReady>();
  RegisterCommCommand<TCommCommandAnalyticsSessionInputData>();
  RegisterCommCommand<TCommCommandAnalyticsSessionInputDataResponse>();
  RegisterCommCommand<TCommCommandAnalyticsSessionSetCounter>();
  RegisterCommCommand<TCommCommandAnalyticsObjectsList>();
  RegisterCommCommand<TCommCommandAnalyticsCounterList>();
  RegisterCommCommand<TCommCommandAnalyticsZoneList>();
  RegisterCommCommand<TCommCommandAnalyticsEvent>();
}

}  // namespace ostravix

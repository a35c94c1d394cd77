#include "tools/peer/peer_admin.h"

#include <optional>

#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_run.h"
#include "tools/peer/peer_server_config.h"

namespace ostravix::peer {
namespace {

std::optional<TOstravixConfig> FetchConfig(TPeerClient& Client) {
  if (!Client.Connection().Send<TCommCommandAnalyticsGetServerConfig>()) return std::nullopt;
  std::optional<TPeerReceived> answer = Client.WaitFor(CommandNameOf<TCommCommandOstravixConfig>());
  TCommCommandOstravixConfig config;
  if (!answer || !config.LoadParams(answer->Params)) return std::nullopt;
  return config.ServerConfig;
}

// Awaits the answer named Answer and turns it into the exit code.
int AwaitVerdict(TPeerClient& Client, std::string_view Answer, const char* What, std::ostream& Err) {
  std::optional<TPeerReceived> answer = Client.WaitFor(Answer);
  if (!answer) {
    Err << "ostravix-peer: no answer to " << What << '\n';
    return kPeerExitFailed;
  }
  if (answer->Params.ReadStringParam("OK", true) == "True") return kPeerExitOk;
  Err << "ostravix-peer: the server refused " << What << " (its stderr says why)\n";
  return kPeerExitRefused;
}

}  // namespace

int RunConfigGet(TPeerClient& Client, std::ostream& Err) {
  if (FetchConfig(Client)) return kPeerExitOk;
  Err << "ostravix-peer: no configuration answer\n";
  return kPeerExitFailed;
}

int RunConfigSet(TPeerClient& Client, const TPeerOptions& Options, const TPeerSecrets& Secrets, std::ostream& Err) {
  const std::optional<TOstravixConfig> current = FetchConfig(Client);
  if (!current) {
    Err << "ostravix-peer: no configuration answer\n";
    return kPeerExitFailed;
  }
  TCommCommandAnalyticsSetServerConfig request;
  request.ServerConfig = *current;
  std::string error;
  if (!ApplyConfigAssignments(request.ServerConfig, Options.ConfigAssignments, error)) {
    // Parsed options were checked already; options made in code are checked here.
    Err << "ostravix-peer: " << error << '\n';
    return kPeerExitFailed;
  }
  if (!Secrets.NewPassword.empty()) {
    request.ServerConfig.General.AdminPassword = Secrets.NewPassword;
    request.ServerConfig.General.SaveAdminPassword = true;
  }
  if (!Client.Connection().Send(request)) {
    Err << "ostravix-peer: the connection closed\n";
    return kPeerExitFailed;
  }
  return AwaitVerdict(Client, CommandNameOf<TCommCommandAnalyticsSetServerConfigResponse>(), "the configuration", Err);
}

int RunResetPassword(TPeerClient& Client, std::ostream& Err) {
  if (!Client.Connection().Send<TCommCommandAnalyticsResetAdminPassword>()) {
    Err << "ostravix-peer: the connection closed\n";
    return kPeerExitFailed;
  }
  return AwaitVerdict(Client, CommandNameOf<TCommCommandAnalyticsResetAdminPasswordResponse>(), "the password reset",
                      Err);
}

}  // namespace ostravix::peer

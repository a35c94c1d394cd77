#include "tools/peer/peer_admin.h"

#include <optional>

#include "server/commands/analytics_network_commands.h"
#include "server/service/ostravix_config_store.h"
#include "tools/peer/peer_run.h"
#include "tools/peer/peer_server_config.h"

namespace ostravix::peer {
namespace {

std::optional<TOstravixConfig> FetchConfig(TPeerClient& Client) {
  if (!Client.Connection().Send<TCommCommandAnalyticsGetServerConfig>()) return std::nullopt;
  std::optional<TPeerReceived> answer = Client.WaitFor(CommandNameOf<TCommCommandOstravixConfig>());
  const TPeerFrameBudget budget;
  TCommCommandOstravixConfig config;
  if (!answer || !config.LoadParams(answer->Params)) return std::nullopt;
  return config.ServerConfig;
}

// The rules by which the server refuses a configuration (docs/operations.md): the answer
// says only no, and the server's log, which names the rule, may be out of reach.
constexpr char kConfigRefusalRules[] =
    "it refuses a TCP port outside 1 to 65535, with TLS on a TLS port outside 1 to 65535 or equal to the "
    "TCP port, and switching TLS on or moving its port while the certificate SSLCert or the private key SSLKey in "
    "the server's program folder is missing or does not load (docs/operations.md; the server's log names the rule)";

// Awaits the answer named Answer and turns it into the exit code; Rules, when given, say
// why the server may have refused.
int AwaitVerdict(TPeerClient& Client, std::string_view Answer, const char* What, const char* Rules,
                 std::ostream& Err) {
  std::optional<TPeerReceived> answer = Client.WaitFor(Answer);
  if (!answer) {
    Err << "ostravix-peer: no answer to " << What << '\n';
    return kPeerExitFailed;
  }
  if (answer->Params.ReadStringParam("OK", true) == "True") return kPeerExitOk;
  Err << "ostravix-peer: the server refused " << What;
  if (Rules != nullptr) Err << ": " << Rules;
  Err << '\n';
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
  // The rules the peer can check itself are checked before anything is sent, so the exact
  // one is named here; the key files only the server can see.
  if (const String reason = CheckOstravixConfig(request.ServerConfig); !reason.empty()) {
    Err << "ostravix-peer: the server would refuse the configuration: " << reason << "; nothing was sent\n";
    return kPeerExitRefused;
  }
  if (!Client.Connection().Send(request)) {
    Err << "ostravix-peer: the connection closed\n";
    return kPeerExitFailed;
  }
  return AwaitVerdict(Client, CommandNameOf<TCommCommandAnalyticsSetServerConfigResponse>(), "the configuration",
                      kConfigRefusalRules, Err);
}

int RunResetPassword(TPeerClient& Client, std::ostream& Err) {
  if (!Client.Connection().Send<TCommCommandAnalyticsResetAdminPassword>()) {
    Err << "ostravix-peer: the connection closed\n";
    return kPeerExitFailed;
  }
  return AwaitVerdict(Client, CommandNameOf<TCommCommandAnalyticsResetAdminPasswordResponse>(), "the password reset",
                      nullptr, Err);
}

}  // namespace ostravix::peer

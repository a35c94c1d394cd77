/*
 * Builds the server's endpoint list from Port and SSLPort, makes the TLS context when a TLS port
 * is set, and starts listening. Accepted connections get their socket from ClientClass or, when it
 * is unset, a plain TServerSocketClient that counts its traffic.
 */
#include "core/net/socket_server.h"

#include <string>

#include "core/net/ssl_settings.h"
#include "core/config/tcpip_config.h"
#include "core/net/trafego.h"
#include "platform/socket_address.h"

namespace ostravix {

void TServerSocketClient::TrafficIn(int bytes) { CountInputTraffic(bytes); }

void TServerSocketClient::TrafficOut(int bytes) { CountOutputTraffic(bytes); }

void TSocketServer::StartListen() {
  const std::string port = std::to_string(Port);
  const std::string sslPort = std::to_string(SSLPort);
  // Cleared so that a restart does not list endpoints twice.
  Endpoints.clear();
  Endpoints.push_back({"0.0.0.0", port, false});
  // The plain port is always listed, while SSLPort 0 or below adds nothing: Port 8080 and SSLPort
  // 8443 with IPv6 give four endpoints.
  if (SSLPort > 0) Endpoints.push_back({"0.0.0.0", sslPort, true});
  if (IPv6Available()) {
    Endpoints.push_back({"::", port, false});
    if (SSLPort > 0) Endpoints.push_back({"::", sslPort, true});
  }
  // Kept for later restarts; a context with a broken file still lets the plain port listen.
  if (SSLPort > 0 && !SslContext) SslContext = TSSLContextFactory::CreateSSLContext();
  TcpNoDelay = !TCPIPConfig().UseNagleAlgorithm;
  Listen();
}

std::unique_ptr<AsyncSocket> TSocketServer::CreateClient() {
  if (ClientClass) return ClientClass();
  return std::make_unique<TServerSocketClient>();
}

}  // namespace ostravix

// THTTPProtocol: an asynchronous HTTP/1.1 client (GET) with Basic and Digest authentication,
// keep-alive, and chunked and multipart bodies.
//
// Sockets: hsNormal uses a TTCPSocket on the creating thread's loop, whose events run there;
// hsThreaded a TTCPSocketThread, whose events run on the "Socket Thread" scheduler. Either
// way the steps (connect, send) are posted to the creating thread, which must run its
// MessageLoop; the response time-out fires there too. One recursive lock guards the
// client's state; the handlers run under it.
//
// A request: Get posts the connect-or-send step. In close mode (the default) each request
// has a connection of its own; in keep-alive mode (and mode none, which sends an empty
// Connection value) a request waits for the response before it, and then goes on the same
// connection. A 401 is answered again with the credentials the challenge asks for, up to
// MaxAuthRetries times; then the 401 header is reported and the client has failed.
// Redirects are not followed: a 3xx is reported like any response.
//
// Reports (OnResponse): the header (rkHeader) when the body comes as multipart parts or
// streamed; the body whole (rkBody) or in pieces (rkPart); a failure as a made-up response
// with status 499 whose reason is the text for the user (rkHeader), after which the client
// disconnects. The time-out: no byte for ResponseTimeout ms while waiting for the header.
//
// Credentials: over plain TCP a Basic Authorization goes only to a server that asked for it
// (the retry after its challenge and the later requests to the same Host); over TLS it goes
// with every request. Changing Host forgets both Basic permission and Digest challenge. No
// text the client makes holds a password, an Authorization value or a URL's user part.
//
// TLS: on with SslEnable or an "https" Host; the server's certificate is verified, and its
// name against the host.
//
// Threads: create, use and destroy the client on one thread (the creating thread). Settings
// are set there while no request is under way. Never destroy the client from inside its
// handlers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/types.h"
#include "core/http/http_digest.h"
#include "core/http/http_message.h"
#include "core/http/http_request.h"
#include "core/http/http_response_reader.h"
#include "core/net/base_socket.h"
#include "core/net/tcp_socket_thread.h"
#include "core/threading/deferred_execute.h"
#include "platform/loop_timer.h"

namespace ostravix {

enum THTTPSocketType : uint8_t { hsNormal, hsThreaded };
enum THTTPSendDataResult : uint8_t { sdOK, sdConnecting, sdNotConnected, sdError };
// None sends "Connection: " with an empty value and otherwise behaves as keep-alive.
enum THTTPConnectionMode : uint8_t { hcClose, hcKeepAlive, hcNone };
enum THTTPProtocolState : uint8_t {
  psIdle, psConnecting, psRequestSent, psReceivingBody, psResponseComplete, psFailed
};

class THTTPProtocol : private THTTPResponseSink {
public:
  static constexpr int kDefaultPort = 80;
  static constexpr int kDefaultMaxAuthRetries = 2;
  static constexpr int64_t kDefaultContentLength = 9999999;
  static constexpr uint32_t kDefaultResponseTimeout = 30000;
  static constexpr int kFailureStatus = 499;

  explicit THTTPProtocol(THTTPSocketType SocketType = hsNormal);
  ~THTTPProtocol() override;
  THTTPProtocol(const THTTPProtocol&) = delete;
  THTTPProtocol& operator=(const THTTPProtocol&) = delete;

  // --- settings ---------------------------------------------------------------------------
  // The server's URL or address; its address part is used.
  String Host;
  int Port = kDefaultPort;
  String Username;
  String Password;
  THTTPConnectionMode ConnectionMode = hcClose;
  int MaxAuthRetries = kDefaultMaxAuthRetries;
  bool ChunkedSupport = true;
  bool MultipartSupport = true;
  // Hand each piece of body on as it comes (rkPart), after the header (rkHeader).
  bool StreamBody = false;
  // The Content-Length of a POST without data.
  int64_t DefaultContentLength = kDefaultContentLength;
  // Looked for beside the Content-Type's multipart boundary, and before it at one place.
  String SecondBoundary;
  // 0: no time-out.
  uint32_t ResponseTimeout = kDefaultResponseTimeout;
  int MaxHeaderSize = THTTPResponseReader::kDefaultMaxHeaderSize;
  int MaxBodySize = THTTPResponseReader::kDefaultMaxBodySize;
  bool SslEnable = false;

  // Basic after creation; a 401 sets the scheme its challenge names.
  THTTPAuthenticationType AuthenticationType();
  void SetAuthenticationType(THTTPAuthenticationType Value);
  THTTPProtocolState State();
  int RetryCount();
  THTTPSocketType SocketType() const { return socketType_; }
  // Set its ClientNonce before the first request, if at all.
  THTTPDigestAuthentication& Digest() { return digest_; }

  // --- operations -------------------------------------------------------------------------
  // Requests URL (a path, URL-encoded here) with the extra header lines. In close mode the
  // connection is closed first. Raises EHTTPInvalidHeader, sending nothing, when a header
  // line, Host or Username holds CR, LF or NUL.
  void Get(const String& URL, const std::vector<String>& Headers = {});
  // Closes the connection; a request still waiting to go out is dropped.
  void Disconnect();
  // Disconnect, posted.
  void DisconnectDelayed();

  // --- handlers ---------------------------------------------------------------------------
  std::function<void(THTTPProtocol* Sender, uint16_t Error)> OnConnected;
  std::function<void(THTTPProtocol* Sender, int Count)> OnDataReceived;
  std::function<void(THTTPProtocol* Sender, const THTTPMessage& Message, const THTTPResponseData& Data,
                     THTTPResponseKind Kind)>
      OnResponse;
  std::function<void(THTTPProtocol* Sender, uint16_t Error)> OnDisconnected;
  // Exceptions raised in the handlers above or in the client's own steps.
  std::function<void(THTTPProtocol* Sender, const std::exception& E)> OnBgException;

private:
  using TStep = void (THTTPProtocol::*)();

  // --- THTTPResponseSink ---
  bool HTTPHeader(THTTPMessage& Message) override;
  void HTTPResponse(const THTTPMessage& Message, const THTTPResponseData& Data, THTTPResponseKind Kind) override;
  void HTTPComplete(bool CloseWanted) override;
  void HTTPFailed(const String& Reason) override;

  // Steps, on the creating thread.
  void ConnectOrSend();
  void SendStep();
  void Post(TStep Step);
  void StartConnect();
  void SendPending();
  String AuthorizationLine(const THTTPRequestData& Request);
  bool SendBytes(const void* Data, int Len);
  void ArmTimer(uint32_t Ms);
  void TimerFired();

  // Socket events.
  void SocketConnected(uint16_t Error);
  void SocketClosed(uint16_t Error);
  // The connection is over: a body that ends with it is reported, then OnDisconnected.
  void ConnectionEnded(uint16_t Error);
  void SocketData();

  // Closes the connection without touching the pending request.
  void CloseConnection();
  // The connection's close, posted; ignored once another connection has begun.
  void CloseConnectionDelayed();
  void Fail(const String& Reason);
  void Report(const THTTPMessage& Message, const THTTPResponseData& Data, THTTPResponseKind Kind);
  // Runs a handler; what it raises goes to OnBgException, and the client goes on.
  template <class F>
  void Notify(F&& Call);
  // Notify under the lock: the entry of every socket event, step and timer.
  template <class F>
  void Guarded(F&& Call);

  const THTTPSocketType socketType_;
  std::recursive_mutex lock_;
  std::unique_ptr<TDeferredExecute> deferred_;
  std::unique_ptr<TTCPSocket> tcp_;
  std::unique_ptr<TTCPSocketThread> thread_;
  LoopTimer timer_;

  THTTPResponseReader reader_{*this};
  THTTPDigestAuthentication digest_;
  THTTPMessage failure_;
  THTTPAuthenticationType authenticationType_ = haBasic;
  THTTPProtocolState state_ = psIdle;
  int retries_ = 0;
  THTTPRequestData pending_;
  bool pendingAssigned_ = false;
  THTTPRequestData last_;
  // The Host the credentials state below belongs to.
  String authHost_;
  bool basicAllowed_ = false;

  bool connecting_ = false;
  bool connected_ = false;
  bool closing_ = false;
  uint64_t connection_ = 0;  // counts the connections begun
  uint64_t lastByteTick_ = 0;
};

}  // namespace ostravix

/*
 * Runs an asynchronous HTTP GET client over a plain or threaded TCP socket. Socket events, the
 * timer and posted steps all enter through Guarded, which holds the recursive lock and sends any
 * exception to OnBgException. Get stores the request in pending_ and posts ConnectOrSend. That
 * step either connects, after which SocketConnected posts SendStep, or sends at once. SendPending
 * moves the request to last_, starts reader_ and writes the bytes. Incoming data feeds reader_,
 * which calls back HTTPHeader, HTTPResponse, HTTPComplete or HTTPFailed. A 401 resends last_ on a
 * new connection, and a failure becomes a status-499 report. The connection_ counter lets a
 * delayed close skip connections begun after it.
 */
#include "core/http/http_protocol.h"

#include <string>
#include <utility>

#include "core/base/base64.h"
#include "core/base/text_compare.h"
#include "core/base/windows1252.h"
#include "core/http/http_url.h"
#include "core/i18n/translation_data.h"
#include "platform/socket_errors.h"
#include "platform/tick_clock.h"

namespace ostravix {

namespace {

// The connection-error text with its code and description. A translated text may place
// the two specifiers as it likes: each "%d" or "%s" takes the next of the two in turn, and
// nothing else in it is read as a specifier.
String ConnectionErrorText(uint16_t code) {
  // E.g. a format "Error %d: %s" with code 10061 gives "Error 10061: " followed by the socket
  // error's description. "%%" gives "%", and a third specifier or a trailing lone "%" is copied as
  // is.
  const String format = GetLocalizedText("IDS_42000");
  const String args[] = {std::to_string(code), SocketErrorDesc(code)};
  String text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      const char spec = format[i + 1];
      if (spec == '%') {
        text += '%';
        ++i;
        continue;
      }
      if ((spec == 'd' || spec == 's') && next < 2) {
        text += args[next++];
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  return text;
}

bool UsesTls(bool sslEnable, const TURLData& host) { return sslEnable || TextEquals(host.Protocol, "https"); }

}  // namespace

template <class F>
void THTTPProtocol::Notify(F&& Call) {
  // Nothing thrown by Call or by OnBgException itself leaves this method, so socket, timer and
  // posted callbacks never unwind through their caller.
  try {
    Call();
  } catch (const std::exception& e) {
    if (!OnBgException) return;
    try {
      OnBgException(this, e);
    } catch (...) {
      // The report of a failure has nowhere further to go.
    }
  } catch (...) {
  }
}

template <class F>
void THTTPProtocol::Guarded(F&& Call) {
  // The mutex is recursive, so a handler running under it may call Disconnect or Get, which lock
  // again on the same thread.
  std::lock_guard lock(lock_);
  Notify(std::forward<F>(Call));
}

THTTPProtocol::THTTPProtocol(THTTPSocketType SocketType)
    : socketType_(SocketType), deferred_(std::make_unique<TDeferredExecute>()), timer_(MessageLoop::Current()) {
  if (socketType_ == hsThreaded) {
    thread_ = std::make_unique<TTCPSocketThread>();
    // Only the threaded socket's data event takes no error code. For the normal socket, a data
    // event with a nonzero code is ignored.
    thread_->BufferedReceive = true;
    thread_->OnConnected = [this](TTCPSocketThread*, uint16_t e) { Guarded([&] { SocketConnected(e); }); };
    thread_->OnDisconnected = [this](TTCPSocketThread*, uint16_t e) { Guarded([&] { SocketClosed(e); }); };
    thread_->OnDataAvailable = [this](TTCPSocketThread*, uint16_t) { Guarded([&] { SocketData(); }); };
  } else {
    tcp_ = std::make_unique<TTCPSocket>();
    tcp_->OnSessionConnected = [this](TBaseSocket*, uint16_t e) { Guarded([&] { SocketConnected(e); }); };
    tcp_->OnSessionClosed = [this](TBaseSocket*, uint16_t e) { Guarded([&] { SocketClosed(e); }); };
    tcp_->OnDataAvailable = [this](TBaseSocket*, uint16_t e) {
      if (e == 0) Guarded([&] { SocketData(); });
    };
  }
}

THTTPProtocol::~THTTPProtocol() {
  // A turn on a socket thread may be waiting for the lock: end the turns first.
  if (thread_) thread_->Terminate();
  // Taking the lock after Terminate waits for any turn already inside a handler to finish before
  // the members it uses are released.
  std::lock_guard lock(lock_);
  timer_.Stop();
  deferred_.reset();
  thread_.reset();
  tcp_.reset();
}

// --- settings and state ----------------------------------------------------------------------

THTTPAuthenticationType THTTPProtocol::AuthenticationType() {
  std::lock_guard lock(lock_);
  return authenticationType_;
}

void THTTPProtocol::SetAuthenticationType(THTTPAuthenticationType Value) {
  std::lock_guard lock(lock_);
  authenticationType_ = Value;
}

THTTPProtocolState THTTPProtocol::State() {
  std::lock_guard lock(lock_);
  return state_;
}

int THTTPProtocol::RetryCount() {
  std::lock_guard lock(lock_);
  return retries_;
}

// --- operations ------------------------------------------------------------------------------

void THTTPProtocol::Get(const String& URL, const std::vector<String>& Headers) {
  // The checks run before the lock and before any state changes, so a rejected request leaves the
  // client as it was.
  if (HasHeaderBreak(Host) || HasHeaderBreak(Username)) throw EHTTPInvalidHeader();
  for (const String& header : Headers)
    if (HasHeaderBreak(header)) throw EHTTPInvalidHeader();
  std::lock_guard lock(lock_);
  if (ConnectionMode == hcClose) CloseConnection();
  pending_ = THTTPRequestData{URLEncodePath(URL), rmGet, Headers, {}, false};
  pendingAssigned_ = true;
  // Each new request starts with a full MaxAuthRetries allowance.
  retries_ = 0;
  // Posted, so Get returns before any connect or send happens.
  Post(&THTTPProtocol::ConnectOrSend);
}

void THTTPProtocol::Disconnect() {
  std::lock_guard lock(lock_);
  // Cleared first, so a ConnectOrSend or SendStep already posted finds nothing to send.
  pendingAssigned_ = false;
  CloseConnection();
}

void THTTPProtocol::DisconnectDelayed() {
  deferred_->Execute([this] { Guarded([&] { Disconnect(); }); }, etPost);
}

void THTTPProtocol::CloseConnection() {
  // closing_ makes ConnectOrSend and SendStep treat the connection as gone until StartConnect
  // clears it.
  closing_ = true;
  connecting_ = false;
  if (tcp_) {
    tcp_->Close();  // reports the end of an open connection at once
    return;
  }
  // The threaded socket reports its end later, or not at all when the peer's close
  // crosses the request: the connection ends here, as it does for a normal socket.
  const bool open = connected_;
  thread_->Disconnect();
  if (open) ConnectionEnded(0);
}

void THTTPProtocol::CloseConnectionDelayed() {
  // StartConnect increments connection_. If connection 3 asks for a close and a Get has already
  // started connection 4, this posted close does nothing.
  const uint64_t connection = connection_;
  deferred_->Execute(
      [this, connection] {
        Guarded([&] {
          if (connection == connection_) CloseConnection();
        });
      },
      etPost);
}

void THTTPProtocol::Post(TStep Step) {
  deferred_->Execute([this, Step] { Guarded([&] { (this->*Step)(); }); }, etPost);
}

// --- steps -----------------------------------------------------------------------------------

void THTTPProtocol::ConnectOrSend() {
  if (!pendingAssigned_) return;
  if (connected_ && !closing_) {
    // In keep-alive mode, while a response is still arriving, the request waits; HTTPComplete
    // posts SendStep to send it later.
    if (ConnectionMode == hcClose || state_ == psResponseComplete) SendPending();
    return;
  }
  // A connection on its way takes the request when it is up.
  if (!connecting_) StartConnect();
}

void THTTPProtocol::SendStep() {
  if (!pendingAssigned_) return;
  if (!connected_ || closing_) {
    // The server ended the connection that the request was to follow on.
    if (!connecting_) StartConnect();
    return;
  }
  if (state_ == psRequestSent || state_ == psReceivingBody) return;  // its turn comes
  SendPending();
}

void THTTPProtocol::StartConnect() {
  TURLData host;
  host.Parse(Host);
  const bool tls = UsesTls(SslEnable, host);
  // The increment makes closes posted for earlier connections stale.
  ++connection_;
  closing_ = false;
  connected_ = false;
  connecting_ = true;
  state_ = psConnecting;
  if (tcp_) {
    tcp_->Addr = host.Address;
    tcp_->Port = std::to_string(Port);
    if (tls != tcp_->SslEnable()) tcp_->SetSslEnable(tls);
    try {
      tcp_->Connect();
    } catch (const ESocketError& e) {
      connecting_ = false;
      Fail(ConnectionErrorText(e.Code()));
    }
    return;
  }
  // The socket's turns read these: they are written only when they change.
  if (thread_->Host != host.Address) thread_->Host = host.Address;
  if (thread_->Port != Port) thread_->Port = Port;
  if (thread_->SslEnable != tls) thread_->SslEnable = tls;
  thread_->Reconnect();
}

String THTTPProtocol::AuthorizationLine(const THTTPRequestData& Request) {
  // Changing Host drops both the Basic permission and the Digest challenge learned from the
  // previous host.
  if (Host != authHost_) {
    authHost_ = Host;
    basicAllowed_ = false;
    digest_.Clear();
  }
  if (authenticationType_ == haDigest) {
    digest_.UserName = Username;
    digest_.Password = Password;
    // Credentials are copied on every request, so changes to Username or Password take effect on
    // the next send.
    return digest_.MakeAuthentication(Request.Method, Request.URL);
  }
  TURLData host;
  host.Parse(Host);
  const bool allowed = basicAllowed_ || UsesTls(SslEnable, host);
  // Basic is sent only when the type is Basic, the host allowed it or TLS is in use, and at least
  // one credential is set. User "u" with password "p" sends the Base64 of "u:p".
  if (authenticationType_ != haBasic || !allowed || (Username.empty() && Password.empty())) return String();
  return "Authorization: Basic " + StringToBase64(Username + ":" + Password);
}

void THTTPProtocol::SendPending() {
  const String authorization = AuthorizationLine(pending_);
  const char* connection = ConnectionMode == hcClose ? "Close" : ConnectionMode == hcKeepAlive ? "Keep-Alive" : "";
  const String text =
      BuildHTTPRequestText(pending_, GetURLHost(Host), connection, authorization, DefaultContentLength);
  // Cleared before the empty check, so a request that builds no text is dropped without a report.
  pendingAssigned_ = false;
  if (text.empty()) return;
  // last_ keeps the sent request so that HTTPHeader can resend it after a 401.
  last_ = std::move(pending_);
  pending_ = THTTPRequestData();
  state_ = psRequestSent;
  reader_.Start(THTTPResponseReader::TSettings{ChunkedSupport, MultipartSupport, StreamBody,
                                                ConnectionMode != hcClose, MaxHeaderSize, MaxBodySize,
                                                SecondBoundary});
  // lastByteTick_ is the base the time-out measures idle time from; SocketData moves it on each
  // read while the header is awaited.
  lastByteTick_ = GetTickCount64();
  if (ResponseTimeout > 0) ArmTimer(ResponseTimeout);
  const AnsiString bytes = Utf8ToWindows1252(text);
  bool sent = SendBytes(bytes.data(), int(bytes.size()));
  // The body goes only after the whole header text was accepted.
  if (sent && last_.DataAssigned && !last_.Data.empty()) sent = SendBytes(last_.Data.data(), int(last_.Data.size()));
  if (!sent) {
    Fail(ConnectionErrorText(sckNotConnected));
    CloseConnection();
  }
}

bool THTTPProtocol::SendBytes(const void* Data, int Len) {
  const int sent = tcp_ ? tcp_->Send(Data, Len) : thread_->Send(Data, Len);
  // A partial send counts as failure.
  return sent == Len;
}

void THTTPProtocol::ArmTimer(uint32_t Ms) {
  timer_.Start(Ms, [this] { Guarded([&] { TimerFired(); }); });
}

void THTTPProtocol::TimerFired() {
  // Only the wait for the header is timed. HTTPHeader moves the state on, after which a pending
  // fire does nothing.
  if (state_ != psRequestSent || ResponseTimeout == 0) return;
  const uint64_t idle = GetTickCount64() - lastByteTick_;
  if (idle < ResponseTimeout) {
    // With ResponseTimeout 30000 and the last byte 12000 ms ago, the timer is re-armed for 18000
    // ms.
    ArmTimer(uint32_t(ResponseTimeout - idle));
    return;
  }
  Fail(ConnectionErrorText(sckTimedOut));
  CloseConnection();
}

// --- socket events ---------------------------------------------------------------------------

void THTTPProtocol::SocketConnected(uint16_t Error) {
  connecting_ = false;
  if (Error != 0) {
    connected_ = false;
    Fail(ConnectionErrorText(Error));
    CloseConnection();
    return;
  }
  connected_ = true;
  // The reader is reset so no state from an earlier connection carries over.
  reader_.Stop();
  if (OnConnected) Notify([&] { OnConnected(this, 0); });
  // Sending is posted rather than done here, so it runs after OnConnected has returned.
  Post(&THTTPProtocol::SendStep);
}

void THTTPProtocol::SocketClosed(uint16_t Error) {
  // A connection that already ended here (or an earlier one's end, reported late by a
  // threaded socket) is not ended twice.
  if (connected_) ConnectionEnded(Error);
}

void THTTPProtocol::ConnectionEnded(uint16_t Error) {
  connected_ = false;
  reader_.Closed();
  // A failure stays visible through State after the disconnect; any other state returns to idle.
  if (state_ != psFailed) state_ = psIdle;
  if (OnDisconnected) Notify([&] { OnDisconnected(this, Error); });
}

void THTTPProtocol::SocketData() {
  TBuffer& buffer = reader_.ReceiveBuffer();
  const int count = tcp_ ? tcp_->Receive(&buffer) : thread_->Receive(buffer);
  // A read of zero or an error changes nothing and starts no processing.
  if (count <= 0) return;
  if (state_ == psRequestSent) lastByteTick_ = GetTickCount64();
  if (OnDataReceived) Notify([&] { OnDataReceived(this, count); });
  const bool failedBefore = state_ == psFailed;
  reader_.Process();
  // Closes only when this Process call caused the failure; an earlier failure has already closed
  // the connection.
  if (!failedBefore && state_ == psFailed) CloseConnection();
}

// --- the reader's reports ----------------------------------------------------------------------

bool THTTPProtocol::HTTPHeader(THTTPMessage& Message) {
  // Any status but 401 moves to the body and returns true; both 401 paths return false.
  if (Message.StatusCode != 401) {
    state_ = psReceivingBody;
    return true;
  }
  // With MaxAuthRetries 2, the first two 401s retry (retries_ 1 and 2) and the third is reported
  // as the failure.
  if (retries_ >= MaxAuthRetries) {
    Report(Message, THTTPResponseData(), rkHeader);
    state_ = psFailed;
    return false;
  }
  // A challenge naming neither Basic nor Digest sets haNone, and AuthorizationLine then sends no
  // credentials.
  authenticationType_ = Message.AuthScheme;
  if (Message.AuthScheme == haDigest) digest_.SetChallenge(Message.AuthParams);
  if (Message.AuthScheme == haBasic) basicAllowed_ = true;
  ++retries_;
  pending_ = last_;
  pendingAssigned_ = true;
  state_ = psIdle;
  // closing_ is now set, so the posted ConnectOrSend opens a new connection for the resend.
  CloseConnection();
  Post(&THTTPProtocol::ConnectOrSend);
  return false;
}

void THTTPProtocol::HTTPResponse(const THTTPMessage& Message, const THTTPResponseData& Data, THTTPResponseKind Kind) {
  Report(Message, Data, Kind);
}

void THTTPProtocol::HTTPComplete(bool CloseWanted) {
  // psResponseComplete lets a waiting keep-alive request be sent by SendStep or ConnectOrSend.
  state_ = psResponseComplete;
  if (CloseWanted) CloseConnectionDelayed();
  if (ConnectionMode != hcClose) Post(&THTTPProtocol::SendStep);
}

void THTTPProtocol::HTTPFailed(const String& Reason) { Fail(Reason); }

void THTTPProtocol::Fail(const String& Reason) {
  // Only the first failure is reported until StartConnect moves the state away from psFailed.
  if (state_ == psFailed) return;
  state_ = psFailed;
  reader_.Stop();
  // failure_ is a member, so the message handed to OnResponse stays valid for the whole call. Its
  // status 499 gives StatusClass 4.
  failure_.Clear();
  failure_.MessageType = hmResponse;
  failure_.StatusCode = kFailureStatus;
  failure_.StatusClass = kFailureStatus / 100;
  failure_.Success = false;
  failure_.ReasonPhrase = Reason;
  Report(failure_, THTTPResponseData(), rkHeader);
}

void THTTPProtocol::Report(const THTTPMessage& Message, const THTTPResponseData& Data, THTTPResponseKind Kind) {
  if (OnResponse) Notify([&] { OnResponse(this, Message, Data, Kind); });
}

}  // namespace ostravix

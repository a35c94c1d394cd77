#include "platform/async_socket_server.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/socket_errors.h"

namespace ostravix {

AsyncSocketServer::AsyncSocketServer()
    : loop_(MessageLoop::CurrentShared()), alive_(std::make_shared<char>(0)) {}

AsyncSocketServer::~AsyncSocketServer() {
  alive_.reset();
  listeners_.clear();
  for (auto& client : clients_) client->serverClosedHook_ = nullptr;
  clients_.clear();
  released_.clear();
}

void AsyncSocketServer::Listen() {
  Close();
  std::vector<std::unique_ptr<Listener>> opened;  // closed again when one endpoint fails
  for (const Endpoint& endpoint : Endpoints) {
    auto listener = std::make_unique<Listener>();
    listener->endpoint = endpoint;
    listener->socket = std::make_unique<AsyncSocket>();
    AsyncSocket& socket = *listener->socket;
    socket.Proto = "tcp";
    socket.Addr = endpoint.Addr;
    socket.Port = endpoint.Port;
    socket.Family = endpoint.Addr.find(':') != std::string::npos ? sfIPv6 : sfIPv4;
    socket.ReuseAddr = true;  // a restart must listen again at once
    Listener* raw = listener.get();
    socket.OnSessionAvailable = [this, raw](AsyncSocket*, uint16_t) { Accept(*raw); };
    // Accept keeps its failures; nothing that escapes it may close the listener.
    socket.OnBgException = [](DataSocket*, const std::exception&, bool& CanClose) { CanClose = false; };
    listener->pause = std::make_unique<LoopTimer>(*loop_);
    listener->pause->Prepare();
    socket.Listen();
    opened.push_back(std::move(listener));
  }
  listeners_ = std::move(opened);
}

void AsyncSocketServer::Close() {
  ++listenGeneration_;
  listeners_.clear();
}

uint16_t AsyncSocketServer::ListenerPort(int index) const {
  uint16_t port = 0;
  ParsePort(listeners_[size_t(index)]->socket->GetXPort(), port);
  return port;
}

AsyncSocket* AsyncSocketServer::Client(int index) const {
  if (index < 0 || index >= ClientCount()) return nullptr;
  return clients_[size_t(index)].get();
}

bool AsyncSocketServer::IsClient(const AsyncSocket* socket) const {
  return std::any_of(clients_.begin(), clients_.end(), [&](const auto& c) { return c.get() == socket; });
}

std::unique_ptr<AsyncSocket> AsyncSocketServer::CreateClient() { return std::make_unique<AsyncSocket>(); }

int AsyncSocketServer::AcceptFrom(AsyncSocket& Listener) { return Listener.AcceptConnection(nullptr); }

namespace {

// Errors of one waiting connection (Linux reports the network errors of a connection that
// has already gone at accept): the next one may be taken at once.
bool ConnectionError(int err) {
  switch (err) {
    case ECONNABORTED: case EINTR: case EPROTO: case EPERM: case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN:
    case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH: case ETIMEDOUT:
      return true;
    default:
      return false;
  }
}

// The address and the port it took (a port 0 asked for any).
std::string ListenerName(const AsyncSocketServer::Endpoint& endpoint, AsyncSocket& socket) {
  return (endpoint.Addr.find(':') != std::string::npos ? "[" + endpoint.Addr + "]" : endpoint.Addr) + ":" +
         socket.GetXPort();
}

}  // namespace

void AsyncSocketServer::Accept(Listener& listener) {
  const uint64_t generation = listenGeneration_;
  std::weak_ptr<char> alive = alive_;
  for (int i = 0; i < kMaxAcceptsPerEvent; ++i) {
    const int fd = AcceptFrom(*listener.socket);
    if (fd < 0) {
      const int err = errno;
      if (ConnectionError(err)) continue;
      if (err == EAGAIN || err == EWOULDBLOCK) return AcceptingWorks(listener);
      // Out of descriptors or memory (or a failure not foreseen): the waiting connection
      // stays readable, so accepting again at once would only spin.
      PauseAccepting(listener, err);
      if (OnError) Fire(nullptr, [&] { OnError(this, SocketErrorFromErrno(err)); });
      return;
    }
    try {
      AddClient(fd, listener.endpoint);
    } catch (...) {
      // A client that could not be set up (no memory, no room in the loop) is gone with
      // its descriptor; the listener waits a little before the next, in the same episode.
      if (alive.expired() || generation != listenGeneration_) return;
      return PauseAccepting(listener, ENOMEM);
    }
    // A handler may have closed the listeners or freed the server.
    if (alive.expired() || generation != listenGeneration_) return;
    // Only a client set up ends a pause: one taken and lost at once is no recovery.
    AcceptingWorks(listener);
  }
}

void AsyncSocketServer::PauseAccepting(Listener& listener, int Error) {
  if (listener.pauses++ == 0) {
    std::fprintf(stderr, "Listener %s: taking a connection failed (%s); accepting pauses and retries every %u ms\n",
                 ListenerName(listener.endpoint, *listener.socket).c_str(), std::strerror(Error), kAcceptPauseMs);
  }
  Listener* raw = &listener;
  try {
    listener.socket->SetReadWatch(false);
    listener.pause->Start(kAcceptPauseMs, [this, raw] { ResumeAccepting(*raw); });
  } catch (...) {
    // Cannot pause: the listener stays watched and tries again at its next event.
    try {
      listener.socket->SetReadWatch(true);
    } catch (...) {
    }
  }
}

void AsyncSocketServer::ResumeAccepting(Listener& listener) {
  try {
    listener.socket->SetReadWatch(true);
  } catch (...) {
    // Not watched yet: the timer tries again.
    listener.pause->Start(kAcceptPauseMs, [this, raw = &listener] { ResumeAccepting(*raw); });
  }
}

void AsyncSocketServer::AcceptingWorks(Listener& listener) {
  if (listener.pauses == 0) return;
  std::fprintf(stderr, "Listener %s: accepting again after %d pause%s\n",
               ListenerName(listener.endpoint, *listener.socket).c_str(), listener.pauses,
               listener.pauses == 1 ? "" : "s");
  listener.pauses = 0;
}

void AsyncSocketServer::AddClient(int fd, const Endpoint& endpoint) {
  std::unique_ptr<AsyncSocket> owned;
  try {
    owned = CreateClient();
    owned->SetTcpNoDelay(TcpNoDelay);
    if (endpoint.Tls && SslContext) owned->SetTls(SslContext, true);
    clients_.reserve(clients_.size() + 1);  // the push below cannot fail
  } catch (...) {
    close(fd);
    throw;
  }
  if (endpoint.Tls && !SslContext) {
    close(fd);
    return;
  }
  AsyncSocket* client = owned.get();
  client->serverClosedHook_ = [this](AsyncSocket* c, uint16_t error) { ClientClosed(c, error); };
  clients_.push_back(std::move(owned));
  if (OnClientCreate && !Fire(client, [&] { OnClientCreate(this, client); })) return;
  try {
    client->Adopt(fd);
  } catch (...) {
    // Not in the loop: nothing would ever read or close it. It goes with its descriptor.
    const auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& c) { return c.get() == client; });
    if (it != clients_.end()) {
      (*it)->serverClosedHook_ = nullptr;
      clients_.erase(it);
    }
    throw;
  }
  ClientAdopted(*client, endpoint);
  if (OnClientConnect) Fire(client, [&] { OnClientConnect(this, client, 0); });
}

void AsyncSocketServer::ClientClosed(AsyncSocket* client, uint16_t error) {
  if (OnClientDisconnect && !Fire(nullptr, [&] { OnClientDisconnect(this, client, error); })) return;
  auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& c) { return c.get() == client; });
  if (it == clients_.end()) return;
  auto holder = std::make_shared<std::unique_ptr<AsyncSocket>>(std::move(*it));
  clients_.erase(it);
  (*holder)->serverClosedHook_ = nullptr;
  // Freed once control is back in the loop: the client's own code is still on the stack.
  if (!loop_->PostTask([holder] { holder->reset(); })) released_.push_back(std::move(*holder));
}

bool AsyncSocketServer::Fire(AsyncSocket* client, const std::function<void()>& call) {
  std::weak_ptr<char> alive = alive_;
  const bool isClient = client != nullptr;
  std::weak_ptr<char> clientAlive = isClient ? client->AliveToken() : std::weak_ptr<char>();
  auto failed = [&](const std::exception& e) {
    if (alive.expired()) return;
    bool canClose = true;
    if (OnBgException) {
      try {
        OnBgException(this, e, canClose);
      } catch (...) {
        // An exception handler that raises changes nothing.
      }
    }
    if (canClose && isClient && !clientAlive.expired()) client->Close();
  };
  try {
    call();
  } catch (const std::exception& e) {
    failed(e);
  } catch (...) {
    failed(std::runtime_error("unknown exception"));
  }
  return !alive.expired();
}

}  // namespace ostravix

#include "platform/async_socket_server.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

void AsyncSocketServer::Accept(Listener& listener) {
  const uint64_t generation = listenGeneration_;
  std::weak_ptr<char> alive = alive_;
  for (int i = 0; i < kMaxAcceptsPerEvent; ++i) {
    const int fd = listener.socket->AcceptConnection(nullptr);
    if (fd < 0) {
      const int err = errno;
      if (err == ECONNABORTED || err == EINTR) continue;
      if (err == EAGAIN || err == EWOULDBLOCK) return;
      if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) PauseAccepting(listener);
      if (OnError) Fire(nullptr, [&] { OnError(this, SocketErrorFromErrno(err)); });
      return;
    }
    AddClient(fd, listener.endpoint);
    // A handler may have closed the listeners or freed the server.
    if (alive.expired() || generation != listenGeneration_) return;
  }
}

void AsyncSocketServer::PauseAccepting(Listener& listener) {
  // Out of descriptors: the waiting connection stays readable, so accepting again at once
  // would only spin. Try again a little later.
  listener.socket->SetReadWatch(false);
  if (!listener.pause) listener.pause = std::make_unique<LoopTimer>(*loop_);
  Listener* raw = &listener;
  listener.pause->Start(kAcceptPauseMs, [raw] { raw->socket->SetReadWatch(true); });
}

void AsyncSocketServer::AddClient(int fd, const Endpoint& endpoint) {
  std::unique_ptr<AsyncSocket> owned;
  try {
    owned = CreateClient();
  } catch (...) {
    close(fd);
    return;
  }
  AsyncSocket* client = owned.get();
  client->SetTcpNoDelay(TcpNoDelay);
  if (endpoint.Tls) {
    if (!SslContext) {
      close(fd);
      return;
    }
    client->SetTls(SslContext, true);
  }
  client->serverClosedHook_ = [this](AsyncSocket* c, uint16_t error) { ClientClosed(c, error); };
  clients_.push_back(std::move(owned));
  if (OnClientCreate && !Fire(client, [&] { OnClientCreate(this, client); })) return;
  client->Adopt(fd);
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

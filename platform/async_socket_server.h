// AsyncSocketServer: listens on several TCP endpoints at once and turns each accepted
// connection into a client socket that it owns, in place of the original platform's
// socket server.
//
// Everything runs on the owner thread (the thread that creates the server). Nothing is
// sent to a client on accept. A client lives until its session closes: the server fires
// OnClientDisconnect and frees the client once control is back in the loop, so the client
// is still valid during and right after the disconnect handler. Destroying the server
// closes the remaining clients without events.
//
// A listener is never lost to a failure while accepting: when the process is out of
// descriptors or memory (or taking a connection fails in a way it did not foresee) the
// listener stops watching for a while and tries again, on a timer made together with the
// listener, since none could be made then. Each such episode is one line on stderr when it
// begins and one when accepting works again.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async_socket.h"
#include "platform/loop_timer.h"

namespace ostravix {

class AsyncSocketServer {
public:
  struct Endpoint {
    std::string Addr;  // "0.0.0.0", "::" or one address
    std::string Port;
    bool Tls = false;
  };

  // Connections taken per readable event of a listener; the rest wait for the next.
  static constexpr int kMaxAcceptsPerEvent = 64;
  // Pause of a listener after taking a connection failed for want of resources.
  static constexpr uint32_t kAcceptPauseMs = 100;

  AsyncSocketServer();
  virtual ~AsyncSocketServer();
  AsyncSocketServer(const AsyncSocketServer&) = delete;
  AsyncSocketServer& operator=(const AsyncSocketServer&) = delete;

  // What Listen opens (with SO_REUSEADDR; IPv6 listeners take IPv6 only).
  std::vector<Endpoint> Endpoints;
  // Applied to every accepted connection.
  bool TcpNoDelay = false;
  // The TLS context of the endpoints marked Tls; a connection to one of them is dropped
  // while there is none.
  std::shared_ptr<TlsContext> SslContext;

  // Opens every endpoint. When one fails, closes those already opened and raises
  // ESocketError. Listening again first closes the current listeners.
  void Listen();
  // Stops listening; accepted clients stay connected.
  void Close();
  bool Listening() const { return !listeners_.empty(); }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }
  // The port a listener took (useful when its endpoint asked for port 0).
  uint16_t ListenerPort(int index) const;
  const Endpoint& ListenerEndpoint(int index) const { return listeners_[size_t(index)]->endpoint; }

  int ClientCount() const { return static_cast<int>(clients_.size()); }
  AsyncSocket* Client(int index) const;
  bool IsClient(const AsyncSocket* socket) const;

  // Events (owner thread).
  std::function<void(AsyncSocketServer* Sender, AsyncSocket* Client)> OnClientCreate;
  std::function<void(AsyncSocketServer* Sender, AsyncSocket* Client, uint16_t Error)> OnClientConnect;
  std::function<void(AsyncSocketServer* Sender, AsyncSocket* Client, uint16_t Error)> OnClientDisconnect;
  // Taking a waiting connection failed (the error number says why); listening goes on.
  std::function<void(AsyncSocketServer* Sender, uint16_t Error)> OnError;
  // An exception left one of the handlers above; CanClose says whether the client (when
  // there is one) is closed.
  std::function<void(AsyncSocketServer* Sender, const std::exception& E, bool& CanClose)> OnBgException;

protected:
  // Takes one waiting connection from the listener: its descriptor, or -1 with errno set
  // (accept4's answers). Tests stand in for the system here.
  virtual int AcceptFrom(AsyncSocket& Listener);
  // The socket for an accepted connection; a plain AsyncSocket unless overridden.
  virtual std::unique_ptr<AsyncSocket> CreateClient();
  // Called once a client has its connection, before OnClientConnect.
  virtual void ClientAdopted(AsyncSocket& /*client*/, const Endpoint& /*endpoint*/) {}

private:
  struct Listener {
    Endpoint endpoint;
    std::unique_ptr<AsyncSocket> socket;
    std::unique_ptr<LoopTimer> pause;
    int pauses = 0;  // of the episode under way; 0: none
  };

  void Accept(Listener& listener);
  // Stops watching the listener for kAcceptPauseMs; Error tells why (errno).
  void PauseAccepting(Listener& listener, int Error);
  void ResumeAccepting(Listener& listener);
  // A take that did not need a pause ends the episode under way.
  void AcceptingWorks(Listener& listener);
  void AddClient(int fd, const Endpoint& endpoint);
  void ClientClosed(AsyncSocket* client, uint16_t error);
  // Runs a handler; an exception goes to OnBgException. False when the server is gone.
  bool Fire(AsyncSocket* client, const std::function<void()>& call);

  std::shared_ptr<MessageLoop> loop_;
  std::shared_ptr<char> alive_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  uint64_t listenGeneration_ = 0;  // changes whenever the listeners are closed
  std::vector<std::unique_ptr<AsyncSocket>> clients_;
  // Closed clients whose deferred release could not be posted (the loop had ended).
  std::vector<std::unique_ptr<AsyncSocket>> released_;
};

}  // namespace ostravix

// A small HTTP server for the client's tests: a loopback peer (port 0, IPv4 or IPv6) whose
// connections, plain or TLS, are each served on a thread of their own by a script. Scripts
// read requests and write replies, cut into pieces with pauses between them when they
// like; every request read is recorded byte for byte.
#pragma once

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/net/tests/loopback_peer.h"
#include "platform/tls_context.h"

namespace ostravix::testing_support {

class HttpTestServer {
public:
  // One accepted connection, seen from the script.
  class Connection {
  public:
    Connection(HttpTestServer& server, int fd, SSL* ssl) : server_(server), fd_(fd), ssl_(ssl) {}

    // The next request: its header and as many body bytes as its Content-Length says.
    // Empty when the client closed first.
    std::string ReadRequest() {
      size_t end;
      while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill()) return std::string();
      }
      end += 4;
      const size_t length = ContentLength(pending_.substr(0, end));
      while (pending_.size() < end + length) {
        if (!Fill()) return std::string();
      }
      std::string request = pending_.substr(0, end + length);
      pending_.erase(0, end + length);
      server_.Record(request);
      return request;
    }

    // True when everything went out.
    bool Write(std::string_view bytes) {
      while (!bytes.empty()) {
        const int n = ssl_ ? SSL_write(ssl_, bytes.data(), int(bytes.size()))
                           : int(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
      }
      return true;
    }

    // Writes the bytes in pieces ending at the given offsets, pausing between them so that
    // each piece arrives in a read of its own.
    bool WriteInPieces(std::string_view bytes, const std::vector<size_t>& cuts) {
      size_t from = 0;
      for (const size_t cut : cuts) {
        if (!Write(bytes.substr(from, cut - from))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        from = cut;
      }
      return Write(bytes.substr(from));
    }

    // Waits until the client closes (or the server is stopped).
    void WaitForClose() {
      while (Fill()) pending_.clear();
    }

  private:
    bool Fill() {
      char block[16384];
      const int n = ssl_ ? SSL_read(ssl_, block, sizeof block) : int(recv(fd_, block, sizeof block, 0));
      if (n <= 0) return false;
      pending_.append(block, size_t(n));
      return true;
    }

    static size_t ContentLength(const std::string& header) {
      for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
        const size_t at = header.find(name);
        if (at != std::string::npos) return size_t(std::stoul(header.substr(at + std::strlen(name))));
      }
      return 0;
    }

    HttpTestServer& server_;
    int fd_;
    SSL* ssl_;
    std::string pending_;
  };

  using Script = std::function<void(Connection&)>;

  // With a TLS context the connections speak TLS (its certificate and key).
  explicit HttpTestServer(Script script, const char* address = "127.0.0.1",
                          std::shared_ptr<TlsContext> tls = nullptr)
      : script_(std::move(script)), tls_(std::move(tls)), peer_([this](int fd) { Serve(fd); }, address) {}

  int Port() const { return peer_.Port(); }
  int Accepted() const { return peer_.Accepted(); }
  std::vector<std::string> Requests() {
    std::lock_guard lock(lock_);
    return requests_;
  }

private:
  void Record(const std::string& request) {
    std::lock_guard lock(lock_);
    requests_.push_back(request);
  }

  void Serve(int fd) {
    SSL* ssl = nullptr;
    if (tls_) {
      ssl = SSL_new(tls_->Handle());
      SSL_set_fd(ssl, fd);
    }
    if (!ssl || SSL_accept(ssl) == 1) {
      Connection connection(*this, fd, ssl);
      script_(connection);
    }
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
  }

  Script script_;
  std::shared_ptr<TlsContext> tls_;
  std::mutex lock_;
  std::vector<std::string> requests_;
  LoopbackPeer peer_;  // last: its sessions use the members above until it is gone
};

}  // namespace ostravix::testing_support

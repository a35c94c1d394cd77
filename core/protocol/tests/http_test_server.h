// A small HTTP server for the client's tests: it listens on a loopback address (port 0,
// IPv4 or IPv6, plain or TLS) and serves each connection on a thread of its own with a
// script. Scripts read requests and write replies, cut into pieces with pauses between
// them when they like; every request read is recorded byte for byte.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
      : script_(std::move(script)), tls_(std::move(tls)) {
    const bool v6 = std::string_view(address).find(':') != std::string_view::npos;
    listener_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage storage{};
    socklen_t size;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
      a->sin6_family = AF_INET6;
      inet_pton(AF_INET6, address, &a->sin6_addr);
      size = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&storage);
      a->sin_family = AF_INET;
      inet_pton(AF_INET, address, &a->sin_addr);
      size = sizeof *a;
    }
    bind(listener_, reinterpret_cast<sockaddr*>(&storage), size);
    listen(listener_, 16);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&storage), &size);
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~HttpTestServer() {
    stop_ = true;
    acceptor_.join();
    {
      // Scripts still blocked in a read or write end now.
      std::lock_guard lock(lock_);
      for (int fd : open_) shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : sessions_) t.join();
    close(listener_);
  }

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  int Accepted() const { return accepted_.load(); }
  std::vector<std::string> Requests() {
    std::lock_guard lock(lock_);
    return requests_;
  }

private:
  void Record(const std::string& request) {
    std::lock_guard lock(lock_);
    requests_.push_back(request);
  }

  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      {
        std::lock_guard lock(lock_);
        open_.push_back(fd);
      }
      sessions_.emplace_back([this, fd] { Serve(fd); });
    }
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
    std::lock_guard lock(lock_);
    std::erase(open_, fd);
    close(fd);
  }

  Script script_;
  std::shared_ptr<TlsContext> tls_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::vector<std::thread> sessions_;  // the acceptor's own until it has been joined
  std::mutex lock_;
  std::vector<int> open_;
  std::vector<std::string> requests_;
};

}  // namespace ostravix::testing_support

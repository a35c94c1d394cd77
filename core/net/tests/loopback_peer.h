// The far end of a connection for tests of client sockets: a loopback listener (port 0,
// IPv4 or IPv6) whose connections are served by plain blocking sockets, each on a thread of
// its own, so that the peer depends on nothing under test.
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/tests/socket_test_support.h"

namespace ostravix::testing_support {

// A listening TCP socket on port 0 of a loopback address ("127.0.0.1" or "::1").
struct LoopbackListener {
  explicit LoopbackListener(const char* address) {
    const bool v6 = std::string_view(address).find(':') != std::string_view::npos;
    sockaddr_storage storage{};
    auto* a4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&storage);
    socklen_t size = v6 ? sizeof *a6 : sizeof *a4;
    storage.ss_family = v6 ? AF_INET6 : AF_INET;
    inet_pton(storage.ss_family, address, v6 ? static_cast<void*>(&a6->sin6_addr) : &a4->sin_addr);
    fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(fd, reinterpret_cast<sockaddr*>(&storage), size);
    listen(fd, 16);
    getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size);
    port = ntohs(v6 ? a6->sin6_port : a4->sin_port);
  }
  ~LoopbackListener() { close(fd); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int fd = -1;
  int port = 0;
};

class LoopbackPeer {
public:
  // Runs for each accepted connection on a thread of its own; the descriptor is closed
  // when it returns (a session that closes early shuts its side down instead).
  using Session = std::function<void(int fd)>;

  explicit LoopbackPeer(Session session, const char* address = "127.0.0.1")
      : session_(std::move(session)), listener_(address) {
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~LoopbackPeer() {
    stop_ = true;
    acceptor_.join();
    {
      // Sessions still blocked in a read or write end now.
      std::lock_guard lock(lock_);
      for (int fd : open_) shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : sessions_) t.join();
  }

  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int Port() const { return listener_.port; }
  int Accepted() const { return accepted_.load(); }

  // Reads until the peer closes (or the connection fails); feeds every block to sink.
  static void ReadToEnd(int fd, const std::function<void(const uint8_t*, size_t)>& sink) {
    uint8_t block[65536];
    ssize_t n;
    while ((n = recv(fd, block, sizeof block, 0)) > 0) sink(block, size_t(n));
  }

  static bool WriteAll(int fd, const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (len > 0) {
      const ssize_t n = send(fd, p, len, MSG_NOSIGNAL);
      if (n <= 0) return false;
      p += n;
      len -= size_t(n);
    }
    return true;
  }

private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd p{listener_.fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int fd = accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepted_;
      {
        std::lock_guard lock(lock_);
        open_.push_back(fd);
      }
      sessions_.emplace_back([this, fd] {
        session_(fd);
        std::lock_guard lock(lock_);
        std::erase(open_, fd);
        close(fd);
      });
    }
  }

  Session session_;
  LoopbackListener listener_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::vector<std::thread> sessions_;  // the acceptor's own until it has been joined
  std::mutex lock_;
  std::vector<int> open_;
};

// Waits (polling) until done holds; false when patience ran out.
inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace ostravix::testing_support

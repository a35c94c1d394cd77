// The built program `ostravix` run as a child process by tests, with the test's
// environment (its private registry among it), and network namespaces to run it in.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/module_info.h"
#include "core/tests/private_network.h"

extern char** environ;

namespace ostravix::testing_support {

inline constexpr int kPatienceMs = 20000;

// Runs Body on a thread of its own inside a new network namespace. Answers why the
// namespace could not be made, or "" once Body ran.
inline std::string InPrivateNetwork(const std::function<void()>& Body) {
  std::string refused;
  std::thread([&] {
    refused = EnterPrivateNetwork();
    if (refused.empty()) Body();
  }).join();
  return refused;
}

// `ostravix` from the program folder, with stderr into Folder/stderr and NOTIFY_SOCKET at
// Folder/notify (so each daemon of a test needs a folder of its own). Runs in the
// namespace of the thread that starts it; the destructor kills it if it still runs.
class Daemon {
public:
  explicit Daemon(const std::string& Folder) : errors_(Folder + "/stderr"), notify_(Folder + "/notify") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, notify_.c_str(), sizeof address.sun_path - 1);
    bind(notifyFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);

    std::vector<std::string> variables{"NOTIFY_SOCKET=" + notify_};
    for (char** v = environ; *v; ++v) {
      if (std::strncmp(*v, "NOTIFY_SOCKET=", 14) != 0) variables.emplace_back(*v);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = GetApplicationFolder() + "ostravix";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Daemon() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(notifyFd_);
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The next notification; "" when none came within patience.
  std::string Notification() const {
    pollfd p{notifyFd_, POLLIN, 0};
    if (poll(&p, 1, kPatienceMs) != 1) return "";
    char text[256];
    const ssize_t n = recv(notifyFd_, text, sizeof text, 0);
    return n > 0 ? std::string(text, size_t(n)) : "";
  }

  // Sends Signal and answers the exit code; -1 for an end by a signal or no end in time.
  int Stop(int Signal) {
    kill(pid_, Signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Errors() const {
    std::stringstream text;
    text << std::ifstream(errors_).rdbuf();
    return text.str();
  }

private:
  std::string errors_;
  std::string notify_;
  int notifyFd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  pid_t pid_ = -1;
};

}  // namespace ostravix::testing_support

// The built programs (`ostravix`, `ostravix-peer`) run as child processes of a test, inside
// a network namespace of the test's own (loopback only), with a private registry and the
// announcement switched off. A child inherits the namespace of the thread that starts it.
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
#include "platform/tests/temp_registry.h"
#include "server/tests/service_test_support.h"

extern char** environ;

namespace ostravix::testing_support {

inline constexpr int kProgramPatienceMs = 20000;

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

// The program's file text; "" when it cannot be read.
inline std::string FileText(const std::string& Path) {
  std::stringstream text;
  text << std::ifstream(Path, std::ios::binary).rdbuf();
  return text.str();
}

// Starts Name from the program folder with Args, the test's environment (NOTIFY_SOCKET
// replaced by Notify when given, else removed), stdout into OutPath when given and stderr
// into ErrPath. Answers the process id, or -1.
inline pid_t SpawnProgram(const std::string& Name, const std::vector<std::string>& Args, const std::string& Notify,
                          const std::string& OutPath, const std::string& ErrPath) {
  std::vector<std::string> variables;
  if (!Notify.empty()) variables.push_back("NOTIFY_SOCKET=" + Notify);
  for (char** v = environ; *v; ++v) {
    if (std::strncmp(*v, "NOTIFY_SOCKET=", 14) != 0) variables.emplace_back(*v);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = GetApplicationFolder() + Name;
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!OutPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline constexpr int kEndedBySignal = -1;
inline constexpr int kStillRunning = -2;

// Waits for Pid to end; answers its exit code, kEndedBySignal, or kStillRunning when it
// did not end within PatienceMs (the process is then left to the caller).
inline int WaitForExit(pid_t Pid, int PatienceMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs);
  int status = 0;
  while (waitpid(Pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kEndedBySignal;
}

// `ostravix` from the program folder, with stderr into a file and NOTIFY_SOCKET at a
// datagram socket of the test's own.
class Daemon {
public:
  explicit Daemon(const std::string& Folder) : errors_(Folder + "/stderr"), notify_(Folder + "/notify") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, notify_.c_str(), sizeof address.sun_path - 1);
    bind(notifyFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pid_ = SpawnProgram("ostravix", {}, notify_, "", errors_);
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

  // The next notification; "" when none came within patience.
  std::string Notification() const {
    pollfd p{notifyFd_, POLLIN, 0};
    if (poll(&p, 1, kProgramPatienceMs) != 1) return "";
    char text[256];
    const ssize_t n = recv(notifyFd_, text, sizeof text, 0);
    return n > 0 ? std::string(text, size_t(n)) : "";
  }

  // Sends Signal and answers the exit code; -1 for an end by a signal or no end in time.
  int Stop(int Signal) {
    kill(pid_, Signal);
    const int code = WaitForExit(pid_, kProgramPatienceMs);
    if (code == kStillRunning) return -1;
    pid_ = -1;
    return code;
  }

  std::string Errors() const { return FileText(errors_); }

private:
  std::string errors_;
  std::string notify_;
  int notifyFd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  pid_t pid_ = -1;
};

// A private registry with the announcement switched off, for the programs a test starts.
class ProgramRegistry {
public:
  ProgramRegistry() { SwitchAnnouncementOff(); }
  const std::string& Folder() const { return registry_.Dir(); }

private:
  TempRegistry registry_;
};

}  // namespace ostravix::testing_support

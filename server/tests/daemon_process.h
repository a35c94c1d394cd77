// The built program `ostravix` as a child of the test: started in the network namespace
// of the calling thread (InPrivateNetwork makes one with loopback only), with the test's
// registry (OSTRAVIX_REGISTRY_DIR) and NOTIFY_SOCKET at a datagram socket of the test's
// own; and what /proc says about it (resident memory, open descriptors, CPU time).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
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

constexpr int kDaemonPatienceMs = 20000;

// Runs Body on a thread of its own inside a new network namespace. Answers why the
// namespace could not be made, or "" once Body ran. Threads and child processes that Body
// starts share the namespace.
inline std::string InPrivateNetwork(const std::function<void()>& Body) {
  std::string refused;
  std::thread([&] {
    refused = EnterPrivateNetwork();
    if (refused.empty()) Body();
  }).join();
  return refused;
}

struct DaemonOptions {
  // The folder holding `ostravix` (and what it loads and reads beside itself); "" for the
  // build's program folder.
  std::string ProgramFolder;
  // "NAME=value" entries added to (or replacing) the test's environment.
  std::vector<std::string> Environment;
  // The child's open-files limit (soft and hard), as a unit's LimitNOFILE sets it; 0 keeps
  // the test's. Raised as far as the test may when it may not go that far.
  rlim_t OpenFiles = 0;
};

// `ostravix` with stderr into Folder/stderr. Killed, if still running, when destroyed.
class Daemon {
public:
  explicit Daemon(const std::string& Folder, DaemonOptions Options = {})
      : errors_(Folder + "/stderr"), notify_(Folder + "/notify") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, notify_.c_str(), sizeof address.sun_path - 1);
    bind(notifyFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);

    std::vector<std::string> variables = Options.Environment;
    variables.push_back("NOTIFY_SOCKET=" + notify_);
    for (char** v = environ; *v; ++v) {
      const char* equals = std::strchr(*v, '=');
      const std::string name(*v, equals ? size_t(equals - *v) + 1 : std::strlen(*v));
      bool replaced = false;
      for (const std::string& added : variables) replaced = replaced || added.compare(0, name.size(), name) == 0;
      if (!replaced) variables.emplace_back(*v);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string folder = Options.ProgramFolder.empty() ? GetApplicationFolder() : Options.ProgramFolder + "/";
    std::string program = folder + "ostravix";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Before the child has read its settings it opens no socket, so the limit is in place
    // for every connection it will take.
    if (pid_ > 0 && Options.OpenFiles > 0) openFiles_ = LimitOpenFiles(pid_, Options.OpenFiles);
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
  // The open-files limit the child got (0 when none was asked for).
  rlim_t OpenFiles() const { return openFiles_; }

  // The next notification; "" when none came within patience.
  std::string Notification() const {
    pollfd p{notifyFd_, POLLIN, 0};
    if (poll(&p, 1, kDaemonPatienceMs) != 1) return "";
    char text[256];
    const ssize_t n = recv(notifyFd_, text, sizeof text, 0);
    return n > 0 ? std::string(text, size_t(n)) : "";
  }

  // Still running (not ended, not a zombie).
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    endStatus_ = status;
    return false;
  }

  // How the child ended, for messages: "" while it runs.
  std::string EndText() const {
    if (pid_ > 0) return "";
    if (WIFSIGNALED(endStatus_)) return "killed by signal " + std::to_string(WTERMSIG(endStatus_));
    return "exited with " + std::to_string(WEXITSTATUS(endStatus_));
  }

  // Sends Signal and answers the exit code; -1 for an end by a signal or no end in time.
  int Stop(int Signal) {
    if (pid_ <= 0) return -1;  // kill(-1) would reach every process
    kill(pid_, Signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDaemonPatienceMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    endStatus_ = status;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Errors() const {
    std::stringstream text;
    text << std::ifstream(errors_).rdbuf();
    return text.str();
  }

  // --- /proc ----------------------------------------------------------------------------
  // Resident memory in KiB (VmRSS); -1 when unknown.
  int64_t RssKiB() const { return StatusField(pid_, "VmRSS:"); }
  int64_t Threads() const { return StatusField(pid_, "Threads:"); }
  // Open file descriptors; -1 when unknown.
  int OpenDescriptors() const {
    std::error_code ec;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
      ++count;
    }
    return ec ? -1 : count;
  }
  // User plus system CPU time in seconds; -1 when unknown.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i < 14 && fields >> field; ++i) {
    }
    long long user = 0, system = 0;
    if (!(fields >> user >> system)) return -1;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
  }

private:
  static int64_t StatusField(pid_t Pid, const std::string& Name) {
    std::ifstream in("/proc/" + std::to_string(Pid) + "/status");
    for (std::string line; std::getline(in, line);) {
      if (line.compare(0, Name.size(), Name) == 0) return std::stoll(line.substr(Name.size()));
    }
    return -1;
  }

  static rlim_t LimitOpenFiles(pid_t Pid, rlim_t Wanted) {
    rlimit limit{Wanted, Wanted};
    if (prlimit(Pid, RLIMIT_NOFILE, &limit, nullptr) == 0) return Wanted;
    // Without the right to raise the hard limit, as far as it goes.
    if (prlimit(Pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return 0;
    limit.rlim_cur = std::min(Wanted, limit.rlim_max);
    return prlimit(Pid, RLIMIT_NOFILE, &limit, nullptr) == 0 ? limit.rlim_cur : 0;
  }

  std::string errors_;
  std::string notify_;
  int notifyFd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  pid_t pid_ = -1;
  int endStatus_ = 0;
  rlim_t openFiles_ = 0;
};

// Lines of Text holding both A and B.
inline int LinesWith(const std::string& Text, const std::string& A, const std::string& B) {
  std::istringstream lines(Text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    count += line.find(A) != std::string::npos && line.find(B) != std::string::npos;
  }
  return count;
}

}  // namespace ostravix::testing_support

// The built programs (`ostravix`, `ostravix-peer`) run as child processes of a test, inside
// a network namespace of the test's own (loopback only), with a private registry and the
// announcement switched off. A child inherits the namespace of the thread that starts it.
// A daemon started so can be watched through /proc (memory, descriptors, CPU time).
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

// Starts Name from the program folder (Folder when given) with Args, the test's
// environment (NOTIFY_SOCKET replaced by Notify when given, else removed; each "NAME=value"
// of Environment added or replacing), stdout into OutPath when given and stderr into
// ErrPath. Answers the process id, or -1.
inline pid_t SpawnProgram(const std::string& Name, const std::vector<std::string>& Args, const std::string& Notify,
                          const std::string& OutPath, const std::string& ErrPath,
                          const std::vector<std::string>& Environment = {}, const std::string& Folder = "") {
  std::vector<std::string> variables = Environment;
  variables.push_back("NOTIFY_SOCKET=" + Notify);
  const auto replaced = [&](const char* v) {
    const char* equals = std::strchr(v, '=');
    const std::string name(v, equals ? size_t(equals - v) + 1 : std::strlen(v));
    for (const std::string& added : variables) {
      if (added.compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  for (char** v = environ; *v; ++v) {
    if (!replaced(*v)) variables.emplace_back(*v);
  }
  if (Notify.empty()) variables.erase(variables.begin() + std::ptrdiff_t(Environment.size()));
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = (Folder.empty() ? GetApplicationFolder() : Folder + "/") + Name;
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

struct DaemonOptions {
  // The folder holding `ostravix` (and what it loads and reads beside itself); "" for the
  // build's program folder.
  std::string ProgramFolder;
  // "NAME=value" entries added to (or replacing) the test's environment.
  std::vector<std::string> Environment;
  // The child's open-files limit (soft and hard), as a unit's LimitNOFILE sets it; 0 keeps
  // the test's. Raised only as far as the test may where it may not go that far.
  rlim_t OpenFiles = 0;
};

// `ostravix` with stderr into Folder/stderr and NOTIFY_SOCKET at a datagram socket of the
// test's own; and what /proc says of it (resident memory, descriptors, CPU time).
class Daemon {
public:
  explicit Daemon(const std::string& Folder, const DaemonOptions& Options = {})
      : errors_(Folder + "/stderr"), notify_(Folder + "/notify") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, notify_.c_str(), sizeof address.sun_path - 1);
    // A folder used again (a benchmark's next round) still holds the last daemon's socket,
    // and a bound path refuses a second bind.
    unlink(notify_.c_str());
    bind(notifyFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    pid_ = SpawnProgram("ostravix", {}, notify_, "", errors_, Options.Environment, Options.ProgramFolder);
    // Before the child has read its settings it has opened no socket, so the limit is in
    // place for every connection it takes.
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

  // Still running (not ended, not a zombie).
  bool Running() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == 0) return pid_ > 0;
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

  // The next notification; "" when none came within PatienceMs.
  std::string Notification(int PatienceMs = kProgramPatienceMs) const {
    pollfd p{notifyFd_, POLLIN, 0};
    if (poll(&p, 1, PatienceMs) != 1) return "";
    char text[256];
    const ssize_t n = recv(notifyFd_, text, sizeof text, 0);
    return n > 0 ? std::string(text, size_t(n)) : "";
  }

  // Sends Signal and answers the exit code; -1 for an end by a signal or no end in time.
  int Stop(int Signal) {
    if (pid_ <= 0) return -1;  // kill(-1) would reach every process
    kill(pid_, Signal);
    return Wait();
  }
  // Waits for the child to end by itself; answers as Stop does.
  int Wait() {
    if (pid_ <= 0) return -1;
    const int code = WaitForExit(pid_, kProgramPatienceMs);
    if (code == kStillRunning) return -1;
    pid_ = -1;
    return code;
  }

  std::string Errors() const { return FileText(errors_); }

  // --- /proc ----------------------------------------------------------------------------
  // Resident memory in KiB (VmRSS); -1 when unknown.
  int64_t RssKiB() const { return StatusField("VmRSS:"); }
  // The highest resident memory in KiB since the start or the last ResetPeakRss (VmHWM):
  // the kernel's own peak, which no sampling between two reads can miss.
  int64_t PeakRssKiB() const { return StatusField("VmHWM:"); }
  // Starts VmHWM again from the resident memory now; false where /proc refuses it.
  bool ResetPeakRss() const {
    std::ofstream reset("/proc/" + std::to_string(pid_) + "/clear_refs");
    reset << "5";
    reset.flush();
    return bool(reset);
  }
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
  double CpuSeconds() const { return StatCpuSeconds("/proc/" + std::to_string(pid_) + "/stat"); }
  // The same for one thread of the daemon, by its kernel id (the main thread's is Pid()).
  double ThreadCpuSeconds(pid_t Tid) const {
    return StatCpuSeconds("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(Tid) + "/stat");
  }
  // The name a thread of the daemon carries (at most 15 bytes); "" when unknown.
  std::string ThreadName(pid_t Tid) const {
    std::string name = FileText("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(Tid) + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }

private:
  static double StatCpuSeconds(const std::string& Path) {
    const std::string text = FileText(Path);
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

  int64_t StatusField(const std::string& Name) const {
    std::istringstream lines(FileText("/proc/" + std::to_string(pid_) + "/status"));
    for (std::string line; std::getline(lines, line);) {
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

// A private registry with the announcement switched off, for the programs a test starts.
class ProgramRegistry {
public:
  ProgramRegistry() { SwitchAnnouncementOff(); }
  const std::string& Folder() const { return registry_.Dir(); }

private:
  TempRegistry registry_;
};

}  // namespace ostravix::testing_support

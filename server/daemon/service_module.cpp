/*
 * Runs the analytics server as a foreground daemon. It answers --help or --version, or any bad
 * arguments, and returns at once. Otherwise it blocks the stop signals, initializes the modules
 * and starts the service on this thread. It then runs the message loop until a signalfd reports
 * SIGTERM or SIGINT, which runs the stop handler and quits the loop. The service manager is
 * notified around both transitions.
 */
#include "server/daemon/service_module.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "model/server/version_info.h"
#include "platform/memory_manager.h"
#include "platform/message_loop.h"
#include "server/daemon/systemd_notify.h"
#include "server/server_modules.h"

namespace ostravix {

namespace {

// The answer to the command line, when it asks for one instead of the service.
std::optional<int> AnswerArguments(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  const char* argument = argv[1];
  if (argc == 2 && std::strcmp(argument, "--version") == 0) {
    std::printf("%s\n", GetProductVersionString().c_str());
    return 0;
  }
  if (argc == 2 && std::strcmp(argument, "--help") == 0) {
    std::printf("Usage: %s [--help | --version]\n"
                "Runs the %s in the foreground until SIGTERM or SIGINT (Ctrl+C).\n"
                "Settings: the registry store (OSTRAVIX_REGISTRY_DIR); see docs/operations.md.\n",
                argv[0], TQuorvaneOstravix::kDisplayName);
    return 0;
  }
  // Finds the first argument that is neither --help nor --version. "--version --bogus" names
  // --bogus; "--help --version" has no unknown argument, so it gets the "go alone" line. Both
  // cases answer 2.
  const auto known = [](const char* a) { return std::strcmp(a, "--help") == 0 || std::strcmp(a, "--version") == 0; };
  const char* const* unknown = std::find_if_not(argv + 1, argv + argc, known);
  if (unknown != argv + argc) {
    std::fprintf(stderr, "%s: unknown option %s\n", argv[0], *unknown);
  } else {
    std::fprintf(stderr, "%s: --help and --version go alone\n", argv[0]);
  }
  std::fprintf(stderr, "%s --help says how to run it\n", argv[0]);
  return 2;
}

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// Rethrows the exception in flight, so it must be called only inside a catch handler; "throw;"
// with no active exception calls std::terminate.
String StartFailure() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

void TQuorvaneOstravix::ServiceStart(bool& Started) {
  // When a server object already exists, server_ stays null and Started is true, so the start
  // counts as done.
  if (!ServerInstance()) server_ = std::make_unique<TOstravix>();
  Started = !server_ || server_->Listening();
  if (!Started) server_.reset();
}

void TQuorvaneOstravix::ServiceStop(bool& Stopped) {
  server_.reset();
  Stopped = true;
}

int RunDaemon(int argc, char** argv) {
  ConfigureProcessMemoryManager();
  if (const std::optional<int> answer = AnswerArguments(argc, argv)) return *answer;
  const sigset_t stopSignals = StopSignals();
  // Blocked before InitializeServerModules, because threads created afterwards inherit this mask
  // and so never take the signals.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A write to a closed socket then fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  InitializeServerModules();

  // Non-blocking, so the drain loop in the handler stops when the queue is empty instead of
  // waiting.
  const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd < 0) {
    std::fprintf(stderr, "Service failed on start: no signal descriptor: %s\n", std::strerror(errno));
    return 1;
  }
  MessageLoop& loop = MessageLoop::Current();
  TQuorvaneOstravix service;
  bool started = false;
  // Used when ServiceStart returns without throwing and Started is false.
  String failure = "it listens on no port";
  try {
    service.ServiceStart(started);
  } catch (...) {
    failure = StartFailure();
  }
  if (!started) {
    std::fprintf(stderr, "Service failed on %s: %s\n", "start", failure.c_str());
    close(signalFd);
    return 1;
  }

  bool stopping = false;
  loop.WatchFd(signalFd, EPOLLIN, [&](uint32_t) {
    signalfd_siginfo info;
    // Reads every queued signal, so a burst of them fires the handler once.
    while (read(signalFd, &info, sizeof info) == ssize_t(sizeof info)) {
    }
    // A second signal after the stop has begun is only drained.
    if (std::exchange(stopping, true)) return;
    NotifyServiceManager("STOPPING=1");
    bool stopped = false;
    service.ServiceStop(stopped);
    loop.Quit();
  });
  // Sent only after a successful start; a failed start returned above without it.
  NotifyServiceManager("READY=1");
  std::fprintf(stderr, "%s started\n", TQuorvaneOstravix::kDisplayName);
  loop.Run();
  loop.UnwatchFd(signalFd);
  close(signalFd);
  std::fprintf(stderr, "%s stopped\n", TQuorvaneOstravix::kDisplayName);
  return 0;
}

}  // namespace ostravix

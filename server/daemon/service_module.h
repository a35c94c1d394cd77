// The daemon in place of the Windows service: `ostravix` runs in the foreground, and its
// main thread is the service thread. TQuorvaneOstravix keeps the service's start and stop
// handlers; RunDaemon is the whole program around them.
#pragma once

#include <memory>

#include "server/service/ostravix.h"

namespace ostravix {

class TQuorvaneOstravix {
public:
  static constexpr char kServiceName[] = "QuorvaneOstravix";
  static constexpr char kDisplayName[] = "Quorvane Analytics Server";

  // Creates the server object unless one exists. An exception from its creation
  // propagates: the service does not run. A server that listens on no port is freed again
  // and Started is false: nobody could reach it.
  void ServiceStart(bool& Started);
  // Frees the server object, if any: announcement, interface and connections (waiting for
  // their sessions), monitors, then the deferred finalization.
  void ServiceStop(bool& Stopped);

private:
  std::unique_ptr<TOstravix> server_;
};

// The program: SIGTERM and SIGINT are blocked before anything else, so that no thread ever
// takes them; the modules are initialized; the service starts on this thread and its loop
// runs, where a signalfd turns either signal into the stop handler. A signal that comes
// during the start waits for the loop, so stop never overlaps start. Once started the
// service manager hears "READY=1", and "STOPPING=1" when stopping. A failed start (a port
// that cannot listen included) is written to stderr ("Service failed on start: ...") and
// answers 1 without "READY=1", so the unit's restart policy tries again; a stop answers 0.
// "--help" and "--version" answer at once.
int RunDaemon(int argc, char** argv);

}  // namespace ostravix

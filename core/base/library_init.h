// Deferred initialization of the process-wide objects of the libraries.
//
// At start-up each module that needs process-wide objects (schedulers, pools, the command
// registry...) only registers an initialization and a finalization procedure, from
// InitializeCoreModules and its kin, never from static initializers. The server object
// runs InitializeLibraries when it is created and FinalizeLibraries when it is destroyed;
// everything created by the procedures exists only between the two.
//
// Around the registered procedures runs a fixed frame whose steps the modules that own
// them install: the shared timer engine (created first, freed last), the XML parser
// (initialized before the procedures, cleaned up after them) and the message pump that
// FinalizeLibraries runs before and after the finalization procedures.
//
// A counter of users makes nested requests run each list once: only the first
// InitializeLibraries initializes and only the last FinalizeLibraries finalizes. Both run
// on the service thread; the procedures are not guarded against concurrent runs.
//
// Finalization procedures must tolerate objects that were never created: when an
// initialization procedure throws, the whole finalization list runs (and the frame is
// undone) before the exception reaches the caller, and the counter is back at 0.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace ostravix {

using TLibraryProc = std::function<void()>;

class TLibraryInitializer {
public:
  // Appends to the initialization list.
  void RegisterUnitInitProc(TLibraryProc proc);
  // Inserts at the front of the finalization list, which so runs in reverse registration
  // order.
  void RegisterUnitFinalizeProc(TLibraryProc proc);

  // The frame's steps; each may be left unset.
  void SetTimerEngineProcs(TLibraryProc create, TLibraryProc free);
  void SetXmlParserProcs(TLibraryProc initialize, TLibraryProc cleanUp);
  void SetMessagePump(TLibraryProc processMessages);

  // The first caller creates the timer engine, initializes the XML parser and runs the
  // initialization list in order; later callers only count.
  void InitializeLibraries();

  // The last user pumps messages (when asked), runs the finalization list, pumps again,
  // cleans up the XML parser and frees the timer engine. Every finalization procedure
  // runs even when one throws; the first exception is rethrown at the end. A call with
  // no user left does nothing.
  void FinalizeLibraries(bool processMessages);

  int UserCount() const { return users_.load(); }

private:
  void Initialize();
  // Undoes what Initialize did; the first exception of a finalizer, if any, is stored.
  void Finalize(bool processMessages, std::exception_ptr& firstError);

  mutable std::mutex mutex_;
  std::vector<TLibraryProc> initProcs_;
  std::vector<TLibraryProc> finalizeProcs_;
  TLibraryProc createTimerEngine_, freeTimerEngine_;
  TLibraryProc initializeXmlParser_, cleanUpXmlParser_;
  TLibraryProc processMessages_;

  std::atomic<int> users_{0};
  bool timerEngineCreated_ = false;
  bool xmlParserInitialized_ = false;
};

// The process's own lists.
TLibraryInitializer& Libraries();

inline void RegisterUnitInitProc(TLibraryProc proc) { Libraries().RegisterUnitInitProc(std::move(proc)); }
inline void RegisterUnitFinalizeProc(TLibraryProc proc) { Libraries().RegisterUnitFinalizeProc(std::move(proc)); }
inline void InitializeLibraries() { Libraries().InitializeLibraries(); }
inline void FinalizeLibraries(bool processMessages) { Libraries().FinalizeLibraries(processMessages); }

}  // namespace ostravix

/*
 * Keeps the registered lists and frame steps under a mutex and runs them through a user counter.
 * The first InitializeLibraries runs the frame and the init list; the last FinalizeLibraries
 * undoes them in reverse and keeps the first exception. Two flags record which frame steps ran, so
 * a failed start frees only what it made.
 */
#include "core/base/library_init.h"

#include <exception>
#include <utility>

namespace ostravix {

namespace {

// Runs proc (when set), keeping the first exception instead of stopping.
void RunKeepingError(const TLibraryProc& proc, std::exception_ptr& firstError) {
  if (!proc) return;
  try {
    proc();
  } catch (...) {
    if (!firstError) firstError = std::current_exception();
  }
}

}  // namespace

void TLibraryInitializer::RegisterUnitInitProc(TLibraryProc proc) {
  std::lock_guard lock(mutex_);
  initProcs_.push_back(std::move(proc));
}

void TLibraryInitializer::RegisterUnitFinalizeProc(TLibraryProc proc) {
  std::lock_guard lock(mutex_);
  finalizeProcs_.insert(finalizeProcs_.begin(), std::move(proc));
}

void TLibraryInitializer::SetTimerEngineProcs(TLibraryProc create, TLibraryProc free) {
  std::lock_guard lock(mutex_);
  createTimerEngine_ = std::move(create);
  freeTimerEngine_ = std::move(free);
}

void TLibraryInitializer::SetXmlParserProcs(TLibraryProc initialize, TLibraryProc cleanUp) {
  std::lock_guard lock(mutex_);
  initializeXmlParser_ = std::move(initialize);
  cleanUpXmlParser_ = std::move(cleanUp);
}

void TLibraryInitializer::SetMessagePump(TLibraryProc processMessages) {
  std::lock_guard lock(mutex_);
  processMessages_ = std::move(processMessages);
}

void TLibraryInitializer::InitializeLibraries() {
  // fetch_add returns the old count, so only the call that moves it from 0 to 1 initializes.
  if (users_.fetch_add(1) != 0) return;
  try {
    Initialize();
  } catch (...) {
    // C++ runs no destructor after a throwing constructor, so a failed start must undo
    // itself here or leave threads and pools behind.
    std::exception_ptr ignored;
    Finalize(true, ignored);
    users_.store(0);
    throw;
  }
}

void TLibraryInitializer::FinalizeLibraries(bool processMessages) {
  int users = users_.load();
  // Decrements without going below zero. On a failed exchange, users is reloaded and the loop
  // retries; it returns at once when no user is left.
  do {
    if (users <= 0) return;
  } while (!users_.compare_exchange_weak(users, users - 1));
  // users holds the count before the decrement, so 1 means this call was the last user.
  if (users != 1) return;
  std::exception_ptr firstError;
  Finalize(processMessages, firstError);
  if (firstError) std::rethrow_exception(firstError);
}

void TLibraryInitializer::Initialize() {
  std::vector<TLibraryProc> procs;
  TLibraryProc createTimerEngine, initializeXmlParser;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock, so the procedures run unlocked and may call the Register and Set
    // methods without blocking on the mutex.
    procs = initProcs_;
    createTimerEngine = createTimerEngine_;
    initializeXmlParser = initializeXmlParser_;
  }
  if (createTimerEngine) createTimerEngine();
  // Set only after create returns, so a create that throws leaves the flag false and Finalize
  // frees no engine.
  timerEngineCreated_ = true;
  if (initializeXmlParser) initializeXmlParser();
  xmlParserInitialized_ = true;
  for (const auto& proc : procs) proc();
}

void TLibraryInitializer::Finalize(bool processMessages, std::exception_ptr& firstError) {
  std::vector<TLibraryProc> procs;
  TLibraryProc pump, cleanUpXmlParser, freeTimerEngine;
  {
    std::lock_guard lock(mutex_);
    procs = finalizeProcs_;
    if (processMessages) pump = processMessages_;
    cleanUpXmlParser = cleanUpXmlParser_;
    freeTimerEngine = freeTimerEngine_;
  }
  // The pump runs before and after the finalizers; it stays empty unless processMessages is true.
  RunKeepingError(pump, firstError);
  for (const auto& proc : procs) RunKeepingError(proc, firstError);
  RunKeepingError(pump, firstError);
  // std::exchange clears each flag as it reads it, so a second Finalize skips these steps.
  if (std::exchange(xmlParserInitialized_, false)) RunKeepingError(cleanUpXmlParser, firstError);
  if (std::exchange(timerEngineCreated_, false)) RunKeepingError(freeTimerEngine, firstError);
}

TLibraryInitializer& Libraries() {
  static TLibraryInitializer libraries;
  return libraries;
}

}  // namespace ostravix

// The command registry: the process-wide map from a command's wire name back to its class,
// and the list of registration procedures through which the modules fill it.
//
// Wiring: each module with command classes adds one registration procedure from its
// Initialize...Modules function, and that procedure registers its classes, one line each:
//
//   void RegisterAnalyticsCommands() {
//     RegisterCommCommand<TCommCommandAnalyticsLogin>();
//     RegisterCommCommand<TCommCommandAnalyticsLoginResponse>();
//   }
//   ...
//   AddCommandRegistration(RegisterAnalyticsCommands);
//
// The core module registers RunCommandRegistrations as a deferred initialization procedure
// and FreeCommandMapping as a finalization procedure, so the registry exists between
// InitializeLibraries and FinalizeLibraries only. It is filled once on the service thread
// and only read afterwards, without a lock.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/protocol/comm_command.h"
#include "core/base/exceptions.h"
#include "core/base/text_compare.h"

namespace ostravix {

class ECommandAlreadyRegistered : public Exception {
public:
  explicit ECommandAlreadyRegistered(std::string_view name)
      : Exception("Command " + std::string(name) + " already registered") {}
};

// Command classes sorted by name, ignoring case (CompareText).
class TCommCommandMapping {
public:
  // Inserts at the class's sorted place. Raises ECommandAlreadyRegistered, leaving the
  // registry unchanged, when a class of the same name in any letter case is registered.
  void Add(const TCommCommandClass& commandClass);
  // The registered class of that name, in any letter case; nullptr when none.
  const TCommCommandClass* LocateCommandClass(std::string_view command) const;

  int Count() const { return static_cast<int>(classes_.size()); }
  const TCommCommandClass& Items(int index) const { return classes_.at(static_cast<size_t>(index)); }

private:
  std::vector<TCommCommandClass> classes_;
  // Every received frame looks its class up by name; the names are views of the classes'
  // own static names.
  struct NameHash {
    size_t operator()(std::string_view name) const;
  };
  std::unordered_map<std::string_view, const TCommCommandClass*, NameHash, TextNoCaseEqual> byName_;
};

// The process's registry, or nullptr outside the span in which it exists.
TCommCommandMapping* CommandMapping();

// Creates the registry on first use and adds the class.
void RegisterCommCommand(const TCommCommandClass& commandClass);
template <class T>
void RegisterCommCommand() {
  RegisterCommCommand(TCommCommandClass::Of<T>());
}

using TCommandRegistrationProc = std::function<void()>;

// Appends to the process's list of registration procedures.
void AddCommandRegistration(TCommandRegistrationProc proc);
// Runs every registration procedure in the order added; a duplicate name propagates.
void RunCommandRegistrations();
// Drops the registry.
void FreeCommandMapping();

// A new command of the class registered under that name, loaded from params whatever its
// LoadParams answered; nullptr when no class has that name or there is no registry. Loading
// may leave the command referring to params' Bytes values (TPayloadBytes fields): keep
// params, and the memory it borrows, unchanged while the command is used.
std::unique_ptr<TCommCommand> CreateCommandFromName(std::string_view command, TCommParams& params);

}  // namespace ostravix

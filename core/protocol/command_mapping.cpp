#include "core/protocol/command_mapping.h"

#include "core/base/text_compare.h"

namespace ostravix {
namespace {

std::unique_ptr<TCommCommandMapping>& MappingSlot() {
  static std::unique_ptr<TCommCommandMapping> mapping;
  return mapping;
}

std::vector<TCommandRegistrationProc>& Registrations() {
  static std::vector<TCommandRegistrationProc> procs;
  return procs;
}

}  // namespace

void TCommCommandMapping::Add(const TCommCommandClass& commandClass) {
  const std::string_view name = commandClass.CommandName();
  int lo = -1;
  int hi = Count();
  while (lo < hi - 1) {
    const int mid = (lo + hi) / 2;
    const int c = CompareText(classes_[mid].CommandName(), name);
    if (c < 0) {
      lo = mid;
    } else if (c == 0) {
      throw ECommandAlreadyRegistered(name);
    } else {
      hi = mid;
    }
  }
  classes_.insert(classes_.begin() + hi, commandClass);
}

const TCommCommandClass* TCommCommandMapping::LocateCommandClass(std::string_view command) const {
  int lo = -1;
  int hi = Count() - 1;
  while (lo < hi - 1) {
    const int mid = (lo + hi) / 2;
    if (CompareText(classes_[mid].CommandName(), command) < 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (hi >= 0 && SameText(classes_[hi].CommandName(), command)) return &classes_[hi];
  return nullptr;
}

TCommCommandMapping* CommandMapping() { return MappingSlot().get(); }

void RegisterCommCommand(const TCommCommandClass& commandClass) {
  auto& mapping = MappingSlot();
  if (!mapping) mapping = std::make_unique<TCommCommandMapping>();
  mapping->Add(commandClass);
}

void AddCommandRegistration(TCommandRegistrationProc proc) { Registrations().push_back(std::move(proc)); }

void RunCommandRegistrations() {
  for (const auto& proc : Registrations()) proc();
}

void FreeCommandMapping() { MappingSlot().reset(); }

std::unique_ptr<TCommCommand> CreateCommandFromName(std::string_view command, TCommParams& params) {
  const TCommCommandMapping* mapping = CommandMapping();
  const TCommCommandClass* commandClass = mapping ? mapping->LocateCommandClass(command) : nullptr;
  if (!commandClass) return nullptr;
  std::unique_ptr<TCommCommand> result = commandClass->Create();
  result->LoadParams(params);
  return result;
}

}  // namespace ostravix

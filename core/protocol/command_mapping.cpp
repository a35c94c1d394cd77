/*
 * Keeps the process's one command registry in a function-local static slot, made by the first
 * registration and dropped by FreeCommandMapping. Add keeps the classes in a vector sorted by name
 * without case, and rebuilds a case-blind hash index over them, through which each lookup by wire
 * name goes. CreateCommandFromName looks a class up through that index, then makes the command and
 * loads it.
 */
#include "core/protocol/command_mapping.h"

#include <cstring>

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

// Eight bytes at a time with bit 5 set in each, which folds A-Z onto a-z: names equal
// without case hash alike (other bytes may collide, which only costs a comparison).
size_t TCommCommandMapping::NameHash::operator()(std::string_view name) const {
  // Seeding with the length keeps a short name apart from the same bytes padded with spaces: the
  // zero-filled tail reads as spaces once bit 5 is set.
  uint64_t hash = name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    hash = (hash ^ (word | 0x2020202020202020ull)) * 0x100000001b3ull;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
  hash = (hash ^ (tail | 0x2020202020202020ull)) * 0x100000001b3ull;
  return static_cast<size_t>(hash ^ (hash >> 32));
}

void TCommCommandMapping::Add(const TCommCommandClass& commandClass) {
  const std::string_view name = commandClass.CommandName();
  // lo and hi are exclusive bounds; hi ends at the first name sorting after. Adding "b" to
  // "a","c": mid 0 gives lo 0, mid 1 gives hi 1, so it goes in at 1.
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
  // The insert may move every class, so all stored pointers are rebuilt.
  byName_.clear();
  for (const TCommCommandClass& c : classes_) byName_.emplace(c.CommandName(), &c);
}

const TCommCommandClass* TCommCommandMapping::LocateCommandClass(std::string_view command) const {
  const auto it = byName_.find(command);
  return it == byName_.end() ? nullptr : it->second;
}

TCommCommandMapping* CommandMapping() { return MappingSlot().get(); }

void RegisterCommCommand(const TCommCommandClass& commandClass) {
  auto& mapping = MappingSlot();
  // A registration after FreeCommandMapping makes a fresh, empty registry.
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

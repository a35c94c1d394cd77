// Test helper: checks that a registration procedure registers exactly the classes of a
// table of command cases, in the table's order. The registry keeps its classes sorted, so the order shows
// only through a duplicate: with class k registered beforehand, the procedure must stop at
// it having added the k classes before it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"

namespace ostravix {

inline void ExpectRegistersInOrder(void (*registration)(), const std::vector<CommandCase>& cases) {
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.name);
  ScopedCommandRegistry registry;
  registration();
  ASSERT_EQ(CommandMapping()->Count(), static_cast<int>(names.size()));
  std::vector<TCommCommandClass> classes;
  for (const std::string& name : names) {
    const TCommCommandClass* found = CommandMapping()->LocateCommandClass(name);
    ASSERT_NE(found, nullptr) << name << " is not registered";
    ASSERT_EQ(found->CommandName(), name);
    classes.push_back(*found);
  }
  for (size_t k = 0; k < classes.size(); ++k) {
    SCOPED_TRACE(names[k]);
    FreeCommandMapping();
    RegisterCommCommand(classes[k]);
    EXPECT_THROW(registration(), ECommandAlreadyRegistered);
    EXPECT_EQ(CommandMapping()->Count(), static_cast<int>(k + 1));
  }
}

}  // namespace ostravix

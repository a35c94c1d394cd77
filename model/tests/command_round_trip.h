// Test helper: a table of command classes, each with a sample command and the block it
// must travel as, checked against the process's command registry.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/protocol/command_mapping.h"

namespace ostravix {

// A maker of a command of class T, filled by fill: the make of a CommandCase.
template <class T, class Fill>
std::function<std::unique_ptr<TCommCommand>()> MakeCommand(Fill fill) {
  return [fill] {
    auto command = std::make_unique<T>();
    fill(*command);
    return std::unique_ptr<TCommCommand>(std::move(command));
  };
}

// A command of class T as made, for classes without fields.
template <class T>
std::function<std::unique_ptr<TCommCommand>()> MakeCommand() {
  return MakeCommand<T>([](T&) {});
}

struct CommandCase {
  std::string name;
  std::function<std::unique_ptr<TCommCommand>()> make;
  TBytes wire;
};

// For each case: the sample travels under the case's name as exactly the case's bytes, and
// the class registered under that name loads them and writes the same bytes again. The
// registry must be filled. Answers the distinct names checked.
inline std::set<std::string> ExpectCommandsTravelExactly(const std::vector<CommandCase>& cases) {
  std::set<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    names.insert(c.name);
    const auto sent = c.make();
    EXPECT_EQ(sent->CommandName(), c.name);
    const TBytes bytes = sent->GetParams().ToBytes();
    EXPECT_EQ(bytes, c.wire);

    TCommParams received;
    if (!received.Deserialize(bytes)) {
      ADD_FAILURE() << "the sent block does not read back";
      continue;
    }
    const auto decoded = CreateCommandFromName(c.name, received);
    if (decoded == nullptr) {
      ADD_FAILURE() << "no class registered under this name";
      continue;
    }
    EXPECT_EQ(decoded->CommandName(), c.name);
    EXPECT_TRUE(decoded->LoadParams(received));
    TCommParams resent;
    EXPECT_TRUE(decoded->SaveParams(resent));
    EXPECT_EQ(resent.ToBytes(), bytes);
  }
  return names;
}

}  // namespace ostravix

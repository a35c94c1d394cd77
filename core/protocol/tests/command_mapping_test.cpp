/*
 * Tests how command classes are found by name. TCommCommandMapping keeps its classes ordered by
 * name ignoring letter case, finds a name written in any case, and refuses a class whose name
 * differs from one it holds only in case, keeping the first. RegisterCommCommand and
 * CreateCommandFromName work on the process's mapping, which the fixture empties around each test;
 * creation gives nullptr for an unknown name or when no mapping exists, and otherwise a command
 * loaded from the block even when loading fails partway. InitializeLibraries fills the mapping
 * through procedures given to AddCommandRegistration, FinalizeLibraries frees it, and a duplicate
 * during initialization fails it.
 */
#include "core/protocol/command_mapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/library_init.h"
#include "core/tests/scoped_command_registry.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

class TCommCommandTestPing : public TCommCommand {
  QRV_OBJECT(TCommCommandTestPing, TCommCommand);
};

// Differs from the class above only in letter case.
class TCOMMCOMMANDTESTPING : public TCommCommand {
  QRV_OBJECT(TCOMMCOMMANDTESTPING, TCommCommand);
};

// Derives from TCommCommandOK, so it inherits the OK field that starts false.
class TCommCommandTestAck : public TCommCommandOK {
  QRV_OBJECT(TCommCommandTestAck, TCommCommandOK);
};

class TCommCommandTestCounter : public TCommCommand {
  QRV_OBJECT(TCommCommandTestCounter, TCommCommand,
             QRV_F(Name),
             QRV_F(Value),
             QRV_F(Zone));
  // Defaults that show which fields a failed load leaves untouched.
  String Name;
  int32_t Value = 7;
  String Zone = "default";
};

class TCommCommandTestA : public TCommCommand {
  QRV_OBJECT(TCommCommandTestA, TCommCommand);
};
// A lowercase b sorts after P in byte order, so this class landing between A and C shows that the
// order ignores case.
class TCommCommandTestb : public TCommCommand {
  QRV_OBJECT(TCommCommandTestb, TCommCommand);
};
class TCommCommandTestC : public TCommCommand {
  QRV_OBJECT(TCommCommandTestC, TCommCommand);
};

// Lists the class names in the mapping's own order, by index.
std::vector<std::string_view> Order(const TCommCommandMapping& mapping) {
  std::vector<std::string_view> names;
  for (int i = 0; i < mapping.Count(); ++i) names.push_back(mapping.Items(i).CommandName());
  return names;
}

TEST(CommCommandMapping, EmptyRegistryFindsNothing) {
  const TCommCommandMapping mapping;
  EXPECT_EQ(mapping.LocateCommandClass("TCommCommandTestPing"), nullptr);
  EXPECT_EQ(mapping.LocateCommandClass(""), nullptr);
}

TEST(CommCommandMapping, FindsByNameInAnyLetterCase) {
  TCommCommandMapping mapping;
  mapping.Add(TCommCommandClass::Of<TCommCommandTestPing>());
  for (const char* name : {"TCommCommandTestPing", "tcommcommandtestping", "TCOMMCOMMANDTESTPING"}) {
    SCOPED_TRACE(name);
    const TCommCommandClass* found = mapping.LocateCommandClass(name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->CommandName(), "TCommCommandTestPing");
  }
  // A prefix or an extension of a registered name finds nothing: the whole name must match.
  EXPECT_EQ(mapping.LocateCommandClass("TCommCommandTestPin"), nullptr);
  EXPECT_EQ(mapping.LocateCommandClass("TCommCommandTestPingX"), nullptr);
}

TEST(CommCommandMapping, KeepsClassesSortedIgnoringCaseAndFindsEach) {
  TCommCommandMapping mapping;
  mapping.Add(TCommCommandClass::Of<TCommCommandTestC>());
  mapping.Add(TCommCommandClass::Of<TCommCommandTestA>());
  mapping.Add(TCommCommandClass::Of<TCommCommandTestPing>());
  mapping.Add(TCommCommandClass::Of<TCommCommandTestb>());
  mapping.Add(TCommCommandClass::Of<TCommCommandOK>());
  // TCommCommandOK comes first because O sorts before T.
  EXPECT_EQ(Order(mapping), (std::vector<std::string_view>{"TCommCommandOK", "TCommCommandTestA", "TCommCommandTestb",
                                                          "TCommCommandTestC", "TCommCommandTestPing"}));
  for (const std::string_view name : Order(mapping)) {
    const TCommCommandClass* found = mapping.LocateCommandClass(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->CommandName(), name);
  }
  // A name that would fall between two entries, and names before the first and after the last, all
  // find nothing.
  EXPECT_EQ(mapping.LocateCommandClass("TCommCommandTestB0"), nullptr);
  EXPECT_EQ(mapping.LocateCommandClass("A"), nullptr);
  EXPECT_EQ(mapping.LocateCommandClass("Z"), nullptr);
}

TEST(CommCommandMapping, DuplicateInOtherLetterCaseRaisesAndKeepsTheFirst) {
  TCommCommandMapping mapping;
  mapping.Add(TCommCommandClass::Of<TCommCommandTestA>());
  mapping.Add(TCommCommandClass::Of<TCommCommandTestPing>());
  try {
    mapping.Add(TCommCommandClass::Of<TCOMMCOMMANDTESTPING>());
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // The message names the class being added, spelled as it is.
    EXPECT_STREQ(e.what(), "Command TCOMMCOMMANDTESTPING already registered");
  }
  // The duplicate was not added: the count stays 2 and the name still creates the first class.
  EXPECT_EQ(mapping.Count(), 2);
  EXPECT_EQ(mapping.LocateCommandClass("tcommcommandtestping")->Create()->CommandName(), "TCommCommandTestPing");
}

// The process's registry, emptied around each test.
class CommandRegistry : public ::testing::Test {
  // A fresh ScopedCommandRegistry is made for each test.
  ScopedCommandRegistry registry_;
};

TEST_F(CommandRegistry, UnknownNameOrNoRegistryCreatesNothing) {
  TCommParams params;
  // Before any registration there is nothing to create.
  EXPECT_EQ(CreateCommandFromName("TCommCommandTestPing", params), nullptr);
  RegisterCommCommand<TCommCommandTestPing>();
  EXPECT_EQ(CreateCommandFromName("TCommCommandTestUnknown", params), nullptr);
  // Creation finds the name in any letter case, as LocateCommandClass does.
  EXPECT_NE(CreateCommandFromName("tcommcommandtestping", params), nullptr);
}

TEST_F(CommandRegistry, CreatesTheRegisteredClassAndLoadsIt) {
  RegisterCommCommand<TCommCommandTestCounter>();
  TCommParams params;
  params.CreateStringParam("Name", "door");
  params.CreateIntegerParam("Value", 42);
  params.CreateStringParam("Zone", "hall");
  auto command = CreateCommandFromName("TCommCommandTestCounter", params);
  ASSERT_NE(command, nullptr);
  auto* counter = dynamic_cast<TCommCommandTestCounter*>(command.get());
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Name, "door");
  EXPECT_EQ(counter->Value, 42);
  EXPECT_EQ(counter->Zone, "hall");
}

TEST_F(CommandRegistry, CommandWhoseLoadFailsIsStillCreated) {
  RegisterCommCommand<TCommCommandTestCounter>();
  TCommParams params;
  params.CreateStringParam("Name", "door");
  params.CreateStringParam("Value", "not an integer");  // a required value of the wrong type
  params.CreateStringParam("Zone", "hall");
  // Loading stops at the first field that fails, in QRV_F order, yet the command is still
  // returned, with the fields before it loaded and those after it at their defaults.
  auto command = CreateCommandFromName("TCommCommandTestCounter", params);
  ASSERT_NE(command, nullptr);
  auto& counter = dynamic_cast<TCommCommandTestCounter&>(*command);
  EXPECT_EQ(counter.Name, "door");     // read before the failure
  EXPECT_EQ(counter.Value, 7);         // its default
  EXPECT_EQ(counter.Zone, "default");  // never reached
}

TEST_F(CommandRegistry, OKSubclassStartsFalseUntilLoaded) {
  RegisterCommCommand<TCommCommandTestAck>();
  TCommParams empty;
  auto blank = CreateCommandFromName("TCommCommandTestAck", empty);
  // An empty block leaves OK false.
  EXPECT_FALSE(dynamic_cast<TCommCommandOK&>(*blank).OK);
  TCommParams yes;
  yes.CreateStringParam("OK", "True");
  EXPECT_TRUE(dynamic_cast<TCommCommandOK&>(*CreateCommandFromName("TCommCommandTestAck", yes)).OK);
}

// The registration procedure handed to the library initialization.
void RegisterTestCommands() {
  RegisterCommCommand<TCommCommandTestPing>();
  RegisterCommCommand<TCommCommandTestCounter>();
}

// The registry exists between the libraries' initialization and finalization only.
TEST_F(CommandRegistry, FilledByTheDeferredInitializationAndFreedByTheFinalization) {
  // The static runs the registration only once in the process, however often the test runs, so the
  // procedure is never added twice.
  static const bool added = [] {
    AddCommandRegistration(RegisterTestCommands);
    return true;
  }();
  ASSERT_TRUE(added);
  TempRegistry registry;  // the initialization reads settings
  TCommParams params;
  // No mapping exists before initialization.
  EXPECT_EQ(CommandMapping(), nullptr);
  InitializeLibraries();
  ASSERT_NE(CommandMapping(), nullptr);
  EXPECT_NE(CreateCommandFromName("TCommCommandTestCounter", params), nullptr);
  // Finalization frees the mapping, after which creation finds nothing again.
  FinalizeLibraries(false);
  EXPECT_EQ(CommandMapping(), nullptr);
  EXPECT_EQ(CreateCommandFromName("TCommCommandTestCounter", params), nullptr);
}

TEST_F(CommandRegistry, DuplicateRegistrationFailsTheInitialization) {
  // A separate initializer with only these procedures, so the process-wide initializer plays no
  // part.
  TLibraryInitializer libs;
  libs.RegisterUnitInitProc([] {
    RegisterCommCommand<TCommCommandTestPing>();
    RegisterCommCommand<TCOMMCOMMANDTESTPING>();
  });
  libs.RegisterUnitFinalizeProc(FreeCommandMapping);
  try {
    libs.InitializeLibraries();
    FAIL() << "no exception";
  } catch (const ECommandAlreadyRegistered& e) {
    EXPECT_STREQ(e.what(), "Command TCOMMCOMMANDTESTPING already registered");
  }
  // With FreeCommandMapping as its finalization, the failed initialization leaves no mapping
  // behind and no user counted.
  EXPECT_EQ(CommandMapping(), nullptr);
  EXPECT_EQ(libs.UserCount(), 0);
}

}  // namespace
}  // namespace ostravix

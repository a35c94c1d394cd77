/*
 * Tests the module helpers against fixture shared libraries placed beside the test executable. It
 * covers the program folder, the mapping of .dll names to lib*.so names, and loading from the
 * program folder or its subfolders. It checks the fallback to the system search path, which never
 * reaches the current directory, and the version gate that keeps or unloads a library. InDirectory
 * and Loaded put back the working directory and free the handle when a test ends.
 */
#include "core/base/module_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "core/base/file_system.h"
#include "core/base/library_version_gate.h"

using namespace ostravix;

namespace {

using TTagProc = int (*)();

// Calls the fixture's exported FixtureTag to tell which library was loaded; -1 means the symbol is
// missing.
int TagOf(HMODULE handle) {
  auto tag = reinterpret_cast<TTagProc>(GetProcAddress(handle, "FixtureTag"));
  return tag ? tag() : -1;
}

std::string CurrentDirectory() {
  char path[PATH_MAX] = {};
  // An empty string stands for a failed getcwd.
  return getcwd(path, sizeof path) ? path : "";
}

// Runs the test from another current directory and puts the old one back.
class InDirectory {
public:
  explicit InDirectory(const std::string& dir) : old_(CurrentDirectory()) {
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
  }
  ~InDirectory() { EXPECT_EQ(chdir(old_.c_str()), 0); }

private:
  std::string old_;
};

// Loads a fixture by its program-folder name and frees it at the end.
class Loaded {
public:
  explicit Loaded(const std::string& name) : handle(LoadLibraryFromAppFolder(name)) {}
  ~Loaded() {
    // Only a non-null handle is freed, since a failed load leaves it null.
    if (handle) FreeLibraryAndNil(handle);
  }
  HMODULE handle;
};

TEST(ModuleInfoTest, ProgramFolderIsTheFolderOfTheRunningExecutable) {
  const String exe = GetModuleFileNameStr();
  const String folder = GetApplicationFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The test binary is expected to be named core_tests, which pins GetModuleFileNameStr to its
  // full path.
  EXPECT_EQ(exe, folder + "core_tests");
  EXPECT_TRUE(FileExists(exe));
}

TEST(ModuleInfoTest, FolderPartOfAFileName) {
  EXPECT_EQ(ExtractFileFolder("/srv/ostravix/ostravix"), "/srv/ostravix/");
  EXPECT_EQ(ExtractFileFolder("/ostravix"), "/");
  EXPECT_EQ(ExtractFileFolder("ostravix"), "");
}

TEST(ModuleInfoTest, DllNamesStandForSharedObjects) {
  // Only a trailing .dll, in either case, is replaced and lib put in front; a bare extension or a
  // name already ending in .so is left as is.
  EXPECT_EQ(SharedLibraryFileName("QRV32CodecH264.dll"), "libQRV32CodecH264.so");
  EXPECT_EQ(SharedLibraryFileName("IJL15fix.DLL"), "libIJL15fix.so");
  EXPECT_EQ(SharedLibraryFileName("libfoo.so.1"), "libfoo.so.1");
  EXPECT_EQ(SharedLibraryFileName(".dll"), ".dll");
}

TEST(ModuleInfoTest, LoadsFromTheProgramFolderWhateverTheCurrentDirectory) {
  InDirectory elsewhere("/");
  Loaded lib("LoaderV11.dll");
  ASSERT_NE(lib.handle, nullptr);
  EXPECT_EQ(TagOf(lib.handle), 11);
  // Loading must leave the working directory unchanged.
  EXPECT_EQ(CurrentDirectory(), "/");
}

TEST(ModuleInfoTest, LoadsFromANamedSubfolderWithEitherSeparator) {
  for (const char* name : {"LoaderSubfolder\\Nested\\LoaderSub.dll", "LoaderSubfolder/Nested/LoaderSub.dll"}) {
    Loaded lib(name);
    ASSERT_NE(lib.handle, nullptr) << name;
    EXPECT_EQ(TagOf(lib.handle), 7);
  }
}

TEST(ModuleInfoTest, FallsBackToTheSystemSearchPath) {
  Loaded lib("z.dll");  // libz.so, which only the system's library folders hold
  ASSERT_NE(lib.handle, nullptr);
  EXPECT_NE(GetProcAddress(lib.handle, "zlibVersion"), nullptr);
}

TEST(ModuleInfoTest, NeverLoadsFromTheCurrentDirectory) {
  const std::string dir = OSTRAVIX_LOADER_CWD_DIR;
  // Confirms the fixture really sits in that directory, so a null handle below shows it was
  // refused rather than absent.
  ASSERT_TRUE(FileExists(dir + "/libLoaderCwdOnly.so"));
  InDirectory there(dir);
  for (const char* name : {"LoaderCwdOnly.dll", "Nowhere.dll"}) {
    Loaded lib(name);
    EXPECT_EQ(lib.handle, nullptr) << name;
    EXPECT_EQ(CurrentDirectory(), dir);
  }
}

TEST(ModuleInfoTest, FreeLibraryAndNilClearsOnlyOnSuccess) {
  HMODULE handle = LoadLibraryFromAppFolder("LoaderV11.dll");
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(FreeLibraryAndNil(handle));
  EXPECT_EQ(handle, nullptr);
  // Freeing a null handle reports failure and leaves the handle null.
  EXPECT_FALSE(FreeLibraryAndNil(handle));
  EXPECT_EQ(handle, nullptr);
}

enum class Gate { Required, Optional };

struct GateCase {
  const char* label;
  const char* library;
  Gate gate;
  int major;
  int minor;
  bool kept;
};

class VersionGateTest : public testing::TestWithParam<GateCase> {};

TEST_P(VersionGateTest, KeepsOrUnloadsTheLibrary) {
  const GateCase& c = GetParam();
  // Full path of the fixture, used to ask whether it is still mapped after the gate decides.
  const std::string path = GetApplicationFolder() + SharedLibraryFileName(c.library);
  HMODULE handle = LoadLibraryFromAppFolder(c.library);
  ASSERT_NE(handle, nullptr);
  const bool kept = c.gate == Gate::Required ? RequireLibraryVersion(handle, c.major, c.minor)
                                             : CheckOptionalLibraryVersion(handle, c.major, c.minor);
  EXPECT_EQ(kept, c.kept);
  // A failing gate also nulls the caller's handle and unloads the library.
  EXPECT_EQ(handle != nullptr, c.kept);
  EXPECT_EQ(IsSharedLibraryLoaded(path), c.kept);
  if (handle) FreeLibraryAndNil(handle);
  EXPECT_FALSE(IsSharedLibraryLoaded(path));
}

// A required gate passes on the same major with a minor at least the one asked. A library without
// a version passes only the optional gate, and one with a major only passes neither.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionGateTest,
    testing::Values(GateCase{"ExactVersion", "LoaderV11.dll", Gate::Required, 1, 1, true},
                    GateCase{"HigherMinor", "LoaderV11.dll", Gate::Required, 1, 0, true},
                    GateCase{"MinorTooLow", "LoaderV11.dll", Gate::Required, 1, 2, false},
                    GateCase{"OtherMajor", "LoaderV11.dll", Gate::Required, 2, 0, false},
                    GateCase{"OptionalMinorTooLow", "LoaderV11.dll", Gate::Optional, 1, 2, false},
                    GateCase{"OptionalPasses", "LoaderV11.dll", Gate::Optional, 1, 1, true},
                    GateCase{"NoVersionRequired", "LoaderNoVersion.dll", Gate::Required, 1, 0, false},
                    GateCase{"NoVersionOptional", "LoaderNoVersion.dll", Gate::Optional, 1, 0, true},
                    GateCase{"MajorOnlyRequired", "LoaderMajorOnly.dll", Gate::Required, 1, 0, false},
                    GateCase{"MajorOnlyOptional", "LoaderMajorOnly.dll", Gate::Optional, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VersionGateTest, NoLibraryNeverPasses) {
  HMODULE none = nullptr;
  EXPECT_FALSE(RequireLibraryVersion(none, 1, 0));
  EXPECT_FALSE(CheckOptionalLibraryVersion(none, 1, 0));
}

}  // namespace

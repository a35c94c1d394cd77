/*
 * Exercises Registry, the key/value store whose hives are text files, one per hive, in a
 * configured folder. It covers opening and creating keys, case-insensitive names, kind-checked
 * reads, read-only hives and MoveKey. It also covers how rewrites keep hand-edited and unreadable
 * text. The RegistryTest fixture holds a TempRegistry whose Dir() receives the hive files. Later
 * cases check that the parsed hive is reused until the file changes, that file mode and unreadable
 * files are respected, and that two processes writing at once lose nothing.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/tests/temp_registry.h"

using namespace ostravix;

namespace {

class RegistryTest : public testing::Test {
protected:
  TempRegistry temp_;
};

TEST_F(RegistryTest, HivesLiveInTheConfiguredFolder) {
  EXPECT_EQ(RegistryHivePath(HKEY_LOCAL_MACHINE), temp_.Dir() + "/HKLM.reg");
  EXPECT_EQ(RegistryHivePath(HKEY_CURRENT_USER), temp_.Dir() + "/HKCU.reg");
}

TEST(RegistryLocationTest, DefaultsWithoutTheFolderSetting) {
  // Unlike the fixture tests, this one needs the folder variable unset; HKLM then lives at a fixed
  // system path.
  ASSERT_EQ(getenv("OSTRAVIX_REGISTRY_DIR"), nullptr);
  EXPECT_EQ(RegistryHivePath(HKEY_LOCAL_MACHINE), "/var/lib/ostravix/registry/HKLM.reg");
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const std::string saved = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  // HKCU follows XDG_CONFIG_HOME when it is set and HOME/.config otherwise. The old XDG value is
  // put back at the end.
  EXPECT_EQ(RegistryHivePath(HKEY_CURRENT_USER), "/cfg/ostravix/HKCU.reg");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryHivePath(HKEY_CURRENT_USER), std::string(getenv("HOME")) + "/.config/ostravix/HKCU.reg");
  if (xdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(RegistryTest, OpenWithCreateMakesTheWholePathAndAPrivateFile) {
  Registry reg(HKEY_LOCAL_MACHINE);
  // Without create a missing path fails. With create every missing level is made, so the parent
  // App exists afterward.
  EXPECT_FALSE(reg.OpenKey("Software\\App\\Sub", false));
  ASSERT_TRUE(reg.OpenKey("Software\\App\\Sub", true));
  EXPECT_TRUE(reg.KeyExists("Software\\App"));
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\app\\SUB", false));
  // Lookup ignores case, and CurrentPath returns the path as passed, leading backslash included.
  EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\app\\SUB");
  // The hives are separate files, so creating in HKLM adds nothing to HKCU.
  EXPECT_FALSE(Registry(HKEY_CURRENT_USER).KeyExists("Software"));
  struct stat st {};
  ASSERT_EQ(stat(RegistryHivePath(HKEY_LOCAL_MACHINE).c_str(), &st), 0);
  // A newly created hive file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("Software\\Quorvane", true));
  ASSERT_TRUE(reg.WriteInteger("MaxMsg", 1));
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\QUORVANE", true));
  ASSERT_TRUE(reg.WriteInteger("MAXMSG", 2));
  EXPECT_EQ(reg.ReadInteger("maxmsg"), 2);
  // The second write reaches the same value, and the name keeps the spelling of its first write,
  // as the file text shows.
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"MaxMsg"});
  EXPECT_NE(TempRegistry::FileText(HKEY_CURRENT_USER).find("[Software\\Quorvane]\n\"MaxMsg\"=dword:00000002\n"),
            std::string::npos);
}

TEST_F(RegistryTest, ReadsAreStrictAboutTheValueKind) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("K", true));
  ASSERT_TRUE(reg.WriteString("Text", "12"));
  ASSERT_TRUE(reg.WriteExpandString("Expand", "%HOME%"));
  ASSERT_TRUE(reg.WriteInteger("Number", -5));
  // A String is not read as an integer even when it holds "12", and an integer is not read as a
  // string. ReadString does read an ExpandString.
  EXPECT_EQ(reg.ReadInteger("Text"), std::nullopt);
  EXPECT_EQ(reg.ReadString("Number"), std::nullopt);
  EXPECT_EQ(reg.ReadString("Text"), "12");
  EXPECT_EQ(reg.ReadString("Expand"), "%HOME%");
  EXPECT_EQ(reg.ReadInteger("Number"), -5);
  EXPECT_EQ(reg.ReadInteger("Missing"), std::nullopt);
  EXPECT_TRUE(reg.ValueExists("TEXT"));
  // DeleteValue matches without case, and returns false once there is nothing left to delete.
  EXPECT_TRUE(reg.DeleteValue("text"));
  EXPECT_FALSE(reg.ValueExists("Text"));
  EXPECT_FALSE(reg.DeleteValue("Text"));
}

TEST_F(RegistryTest, AClosedOrVanishedKeyNeitherReadsNorWrites) {
  Registry reg(HKEY_CURRENT_USER);
  // Before any OpenKey there is no current key, so writes fail and reads give nullopt.
  EXPECT_FALSE(reg.WriteInteger("A", 1));
  EXPECT_EQ(reg.ReadInteger("A"), std::nullopt);
  ASSERT_TRUE(reg.OpenKey("Gone", true));
  ASSERT_TRUE(Registry(HKEY_CURRENT_USER).DeleteKey("GONE"));
  // Another Registry deleted the open key, so the write fails rather than recreating it.
  EXPECT_FALSE(reg.WriteInteger("A", 1));
  EXPECT_FALSE(Registry(HKEY_CURRENT_USER).KeyExists("Gone"));
  // A value name containing a newline is refused.
  EXPECT_FALSE(reg.WriteString("Bad\nName", "x"));
}

TEST_F(RegistryTest, AReadOnlyHiveRefusesCreateButStillReads) {
  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\App", true));
  ASSERT_TRUE(reg.WriteInteger("Port", 8610));
  const std::string before = TempRegistry::FileText(HKEY_LOCAL_MACHINE);

  // Only HKLM is made read-only; HKCU stays writable.
  SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, true);
  EXPECT_FALSE(IsHiveWritable(HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(IsHiveWritable(HKEY_CURRENT_USER));
  // With create set, OpenKey fails on a read-only hive even for an existing key. Without create it
  // opens and reads.
  EXPECT_FALSE(reg.OpenKey("Software\\App", true));
  EXPECT_FALSE(reg.OpenKey("Software\\Other", true));
  ASSERT_TRUE(reg.OpenKey("Software\\App", false));
  EXPECT_EQ(reg.ReadInteger("Port"), 8610);
  EXPECT_FALSE(reg.WriteInteger("Port", 1));
  EXPECT_FALSE(reg.DeleteValue("Port"));
  // Every refused change leaves the file exactly as it was.
  EXPECT_EQ(TempRegistry::FileText(HKEY_LOCAL_MACHINE), before);
}

TEST_F(RegistryTest, MoveKeyCopiesTheSubtreeAndRemovesTheSource) {
  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\Wow6432Node\\App\\TCPIP\\Deep", true));
  ASSERT_TRUE(reg.WriteInteger("Level", 3));
  ASSERT_TRUE(reg.OpenKey("Software\\Wow6432Node\\App", true));
  ASSERT_TRUE(reg.WriteString("Name", "old"));
  ASSERT_TRUE(reg.WriteInteger("Port", 1));
  ASSERT_TRUE(reg.OpenKey("Software\\App", true));
  ASSERT_TRUE(reg.WriteString("Name", "new"));
  ASSERT_TRUE(reg.WriteInteger("Kept", 7));

  // Moving onto an existing key merges the two. Same-named values take the source's data, so Name
  // becomes "old". Values only in the target, such as Kept, stay, and the TCPIP\\Deep subtree
  // comes along.
  ASSERT_TRUE(reg.MoveKey("Software\\Wow6432Node\\App", "Software\\App"));
  EXPECT_FALSE(reg.KeyExists("Software\\Wow6432Node\\App"));
  // Only the moved key goes; its parent stays.
  EXPECT_TRUE(reg.KeyExists("Software\\Wow6432Node"));
  ASSERT_TRUE(reg.OpenKey("Software\\App", false));
  EXPECT_EQ(reg.ReadString("Name"), "old");
  EXPECT_EQ(reg.ReadInteger("Port"), 1);
  EXPECT_EQ(reg.ReadInteger("Kept"), 7);
  ASSERT_TRUE(reg.OpenKey("Software\\App\\TCPIP\\Deep", false));
  EXPECT_EQ(reg.ReadInteger("Level"), 3);
}

TEST_F(RegistryTest, MoveKeyWithoutSourceOrIntoItselfLeavesTheHiveAlone) {
  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\App", true));
  const std::string before = TempRegistry::FileText(HKEY_LOCAL_MACHINE);
  // A missing source, a target inside the source, and a target that is the source's parent all
  // fail, and the file is not rewritten.
  EXPECT_FALSE(reg.MoveKey("Software\\Wow6432Node\\App", "Software\\App"));
  EXPECT_FALSE(reg.MoveKey("Software", "Software\\App\\Inner"));
  EXPECT_FALSE(reg.MoveKey("Software\\App", "SOFTWARE"));
  EXPECT_EQ(TempRegistry::FileText(HKEY_LOCAL_MACHINE), before);
}

TEST_F(RegistryTest, AHandEditIsReadAndKeptByTheNextWrite) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("App", true));
  ASSERT_TRUE(reg.WriteInteger("A", 1));
  // SetFileText changes the file behind reg's back, and the next read sees A as 5.
  TempRegistry::SetFileText(HKEY_CURRENT_USER,
                            "[App]\n\"A\"=dword:00000005\n\"Typo\"=dwrd:1\n[App\\New]\n\"S\"=\"hand\"\n");
  EXPECT_EQ(reg.ReadInteger("A"), 5);
  ASSERT_TRUE(reg.WriteInteger("B", 2));
  const std::string after = TempRegistry::FileText(HKEY_CURRENT_USER);
  // The unreadable Typo line stays in place, and B is added after it in the same section.
  EXPECT_NE(after.find("\"A\"=dword:00000005\n\"Typo\"=dwrd:1\n\"B\"=dword:00000002\n"), std::string::npos);
  EXPECT_NE(after.find("[App\\New]\n\"S\"=\"hand\"\n"), std::string::npos);
}

// Creating a key rewrites the hive, also when only a switch is read: whatever the store
// cannot read stays, byte for byte, in its section, and is reported once.
TEST_F(RegistryTest, ARewriteKeepsWhatItCannotReadAndSaysSoOnce) {
  const std::string typed =
      "; set by hand\n"
      "[Software\\Quorvane Analytics\\TCPIP]\r\n"
      "\"UseNagleAlgorithm\"=dword:00000001\r\n"
      "\"TCPConnectionTimeout\"=dword 5000\r\n"
      "\"ThreadedSocketsCount\"=dword:00000004\r\n";
  TempRegistry::SetFileText(HKEY_LOCAL_MACHINE, typed);
  Registry reg(HKEY_LOCAL_MACHINE);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(reg.OpenKey("Software\\Quorvane\\Global\\Codecs", true));
  const std::string firstReport = testing::internal::GetCapturedStderr();
  EXPECT_EQ(firstReport, "registry: " + RegistryHivePath(HKEY_LOCAL_MACHINE) +
                             " line 4 cannot be read; kept as it stands\n");

  const std::string after = TempRegistry::FileText(HKEY_LOCAL_MACHINE);
  // The store's own comment comes first, so the hand-written comment follows a newline.
  EXPECT_NE(after.find("\n; set by hand\n"), std::string::npos) << after;
  // Lines that are read get LF ends, while the kept line keeps its CRLF.
  EXPECT_NE(after.find("[Software\\Quorvane Analytics\\TCPIP]\n"
                       "\"UseNagleAlgorithm\"=dword:00000001\n"
                       "\"TCPConnectionTimeout\"=dword 5000\r\n"
                       "\"ThreadedSocketsCount\"=dword:00000004\n"),
            std::string::npos)
      << after;
  EXPECT_TRUE(reg.KeyExists("Software\\Quorvane\\Global\\Codecs"));

  testing::internal::CaptureStderr();
  ASSERT_TRUE(reg.OpenKey("Software\\Other", true));
  ASSERT_TRUE(reg.WriteInteger("V", 1));
  // A second rewrite keeps the line but reports nothing more.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(TempRegistry::FileText(HKEY_LOCAL_MACHINE).find("\"TCPConnectionTimeout\"=dword 5000\r\n"),
            std::string::npos);
}

// A read costs a look at the file's state, not a parse of it; any change of the file is
// noticed, a rewrite within the same second too.
TEST_F(RegistryTest, TheHiveIsParsedAgainOnlyWhenItsFileChanged) {
  const std::string path = RegistryHivePath(HKEY_CURRENT_USER);
  const auto writeInPlace = [&](const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << text;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    int32_t expected;
  };
  const Case cases[] = {
      {"replaced by another file",
       [] { TempRegistry::SetFileText(HKEY_CURRENT_USER, "[App]\n\"V\"=dword:00000002\n"); }, 2},
      {"rewritten in place, same size, same second",
       [&] {
         struct stat before {};
         stat(path.c_str(), &before);
         writeInPlace("[App]\n\"V\"=dword:00000003\n");
         // After an in-place rewrite of the same size, mtime is set to the old second plus one
         // nanosecond, so only the nanosecond part differs; the store must still notice.
         const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec, (before.st_mtim.tv_nsec + 1) % 1000000000}};
         utimensat(AT_FDCWD, path.c_str(), times, 0);
       },
       3},
      {"written through the store", [] {
         Registry reg(HKEY_CURRENT_USER);
         ASSERT_TRUE(reg.OpenKey("App", false));
         ASSERT_TRUE(reg.WriteInteger("V", 4));
       }, 4},
      {"removed", [&] { std::filesystem::remove(path); }, -1},
  };
  TempRegistry::SetFileText(HKEY_CURRENT_USER, "[App]\n\"V\"=dword:00000001\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two reads with no change between them return the same shared_ptr, so the file was not parsed
    // again.
    const std::shared_ptr<const RegHive> before = ReadHive(HKEY_CURRENT_USER);
    EXPECT_EQ(ReadHive(HKEY_CURRENT_USER), before);
    c.change();
    const std::shared_ptr<const RegHive> after = ReadHive(HKEY_CURRENT_USER);
    // After the change a new hive object is returned, and it is then reused.
    EXPECT_NE(after, before);
    EXPECT_EQ(ReadHive(HKEY_CURRENT_USER), after);
    Registry reg(HKEY_CURRENT_USER);
    // A removed file means App cannot be opened, giving -1; otherwise V must show the new value.
    EXPECT_EQ(reg.OpenKey("App", false) ? reg.ReadInteger("V").value_or(0) : -1, c.expected);
  }
}

TEST_F(RegistryTest, NoKeyNestsDeeperThanTheLimit) {
  std::string deepest = "k";
  for (size_t i = 1; i < kMaxRegKeyDepth; ++i) deepest += "\\k";
  Registry reg(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.OpenKey(deepest, true));
  // deepest has exactly kMaxRegKeyDepth levels, so one more is refused.
  EXPECT_FALSE(reg.OpenKey(deepest + "\\k", true));
  // Moved under a key one level short of the limit, a key with a subkey would pass it.
  ASSERT_TRUE(reg.OpenKey("Two\\Levels", true));
  // Dropping the final "\\k" leaves kMaxRegKeyDepth - 1 levels. Moved there, Two would sit at the
  // limit and its child Levels one past it, so the move fails and Two stays.
  const std::string shortOfIt = deepest.substr(0, deepest.size() - 2);
  EXPECT_FALSE(reg.MoveKey("Two", shortOfIt + "\\Two"));
  EXPECT_TRUE(reg.KeyExists("Two\\Levels"));
  // Levels has no subkeys, so under shortOfIt it sits exactly at the limit. The check swaps the
  // last "k" of deepest for "Levels".
  EXPECT_TRUE(reg.MoveKey("Two\\Levels", shortOfIt + "\\Levels"));
  EXPECT_TRUE(reg.KeyExists(deepest.substr(0, deepest.size() - 1) + "Levels"));
}

TEST_F(RegistryTest, ARewriteKeepsTheModeAnAdministratorChose) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("App", true));
  const std::string path = RegistryHivePath(HKEY_CURRENT_USER);
  // The administrator's 0640 must survive the rewrite, and no ".tmp" file may be left behind.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(reg.WriteInteger("A", 1));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(RegistryTest, AnUnreadableHiveIsNeverOverwritten) {
  // Since read() fails on a directory at the hive path, OpenKey with create must fail rather than
  // replace it with a file.
  std::filesystem::create_directory(RegistryHivePath(HKEY_CURRENT_USER));  // read() fails on it
  Registry reg(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKey("App", true));
  EXPECT_TRUE(std::filesystem::is_directory(RegistryHivePath(HKEY_CURRENT_USER)));
}

// Each process writes its own values at the same time; none may be lost.
TEST_F(RegistryTest, TwoProcessesWritingDifferentValuesBothSurvive) {
  constexpr int kWrites = 30;
  const auto writeAll = [](const char* prefix) {
    Registry reg(HKEY_LOCAL_MACHINE);
    bool ok = reg.OpenKey("Software\\Shared", true);
    for (int i = 0; i < kWrites; ++i) ok = reg.WriteInteger(prefix + std::to_string(i), i) && ok;
    return ok;
  };
  // Parent and child each write 30 values of their own to the same key at once; all 60 must be in
  // the file afterward.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit with its own result, skipping the exit handlers it inherited
  // from the test process.
  if (child == 0) _exit(writeAll("child") ? 0 : 1);
  EXPECT_TRUE(writeAll("parent"));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\Shared", false));
  // 2 × 30 = 60 names, none lost to the other process's rewrite.
  EXPECT_EQ(reg.GetValueNames().size(), 2u * kWrites);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(reg.ReadInteger("child" + std::to_string(i)), i);
    EXPECT_EQ(reg.ReadInteger("parent" + std::to_string(i)), i);
  }
}

}  // namespace

#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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
  ASSERT_EQ(getenv("OSTRAVIX_REGISTRY_DIR"), nullptr);
  EXPECT_EQ(RegistryHivePath(HKEY_LOCAL_MACHINE), "/var/lib/ostravix/registry/HKLM.reg");
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const std::string saved = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(RegistryHivePath(HKEY_CURRENT_USER), "/cfg/ostravix/HKCU.reg");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryHivePath(HKEY_CURRENT_USER), std::string(getenv("HOME")) + "/.config/ostravix/HKCU.reg");
  if (xdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(RegistryTest, OpenWithCreateMakesTheWholePathAndAPrivateFile) {
  Registry reg(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.OpenKey("Software\\App\\Sub", false));
  ASSERT_TRUE(reg.OpenKey("Software\\App\\Sub", true));
  EXPECT_TRUE(reg.KeyExists("Software\\App"));
  EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\app\\SUB", false));
  EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\app\\SUB");
  EXPECT_FALSE(Registry(HKEY_CURRENT_USER).KeyExists("Software"));
  struct stat st {};
  ASSERT_EQ(stat(RegistryHivePath(HKEY_LOCAL_MACHINE).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("Software\\Quorvane", true));
  ASSERT_TRUE(reg.WriteInteger("MaxMsg", 1));
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\QUORVANE", true));
  ASSERT_TRUE(reg.WriteInteger("MAXMSG", 2));
  EXPECT_EQ(reg.ReadInteger("maxmsg"), 2);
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
  EXPECT_EQ(reg.ReadInteger("Text"), std::nullopt);
  EXPECT_EQ(reg.ReadString("Number"), std::nullopt);
  EXPECT_EQ(reg.ReadString("Text"), "12");
  EXPECT_EQ(reg.ReadString("Expand"), "%HOME%");
  EXPECT_EQ(reg.ReadInteger("Number"), -5);
  EXPECT_EQ(reg.ReadInteger("Missing"), std::nullopt);
  EXPECT_TRUE(reg.ValueExists("TEXT"));
  EXPECT_TRUE(reg.DeleteValue("text"));
  EXPECT_FALSE(reg.ValueExists("Text"));
  EXPECT_FALSE(reg.DeleteValue("Text"));
}

TEST_F(RegistryTest, AClosedOrVanishedKeyNeitherReadsNorWrites) {
  Registry reg(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.WriteInteger("A", 1));
  EXPECT_EQ(reg.ReadInteger("A"), std::nullopt);
  ASSERT_TRUE(reg.OpenKey("Gone", true));
  ASSERT_TRUE(Registry(HKEY_CURRENT_USER).DeleteKey("GONE"));
  EXPECT_FALSE(reg.WriteInteger("A", 1));
  EXPECT_FALSE(Registry(HKEY_CURRENT_USER).KeyExists("Gone"));
  EXPECT_FALSE(reg.WriteString("Bad\nName", "x"));
}

TEST_F(RegistryTest, AReadOnlyHiveRefusesCreateButStillReads) {
  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\App", true));
  ASSERT_TRUE(reg.WriteInteger("Port", 8610));
  const std::string before = TempRegistry::FileText(HKEY_LOCAL_MACHINE);

  SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, true);
  EXPECT_FALSE(IsHiveWritable(HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(IsHiveWritable(HKEY_CURRENT_USER));
  EXPECT_FALSE(reg.OpenKey("Software\\App", true));
  EXPECT_FALSE(reg.OpenKey("Software\\Other", true));
  ASSERT_TRUE(reg.OpenKey("Software\\App", false));
  EXPECT_EQ(reg.ReadInteger("Port"), 8610);
  EXPECT_FALSE(reg.WriteInteger("Port", 1));
  EXPECT_FALSE(reg.DeleteValue("Port"));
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

  ASSERT_TRUE(reg.MoveKey("Software\\Wow6432Node\\App", "Software\\App"));
  EXPECT_FALSE(reg.KeyExists("Software\\Wow6432Node\\App"));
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
  EXPECT_FALSE(reg.MoveKey("Software\\Wow6432Node\\App", "Software\\App"));
  EXPECT_FALSE(reg.MoveKey("Software", "Software\\App\\Inner"));
  EXPECT_FALSE(reg.MoveKey("Software\\App", "SOFTWARE"));
  EXPECT_EQ(TempRegistry::FileText(HKEY_LOCAL_MACHINE), before);
}

TEST_F(RegistryTest, AHandEditIsReadAndKeptByTheNextWrite) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("App", true));
  ASSERT_TRUE(reg.WriteInteger("A", 1));
  TempRegistry::SetFileText(HKEY_CURRENT_USER,
                            "[App]\n\"A\"=dword:00000005\n\"Typo\"=dwrd:1\n[App\\New]\n\"S\"=\"hand\"\n");
  EXPECT_EQ(reg.ReadInteger("A"), 5);
  ASSERT_TRUE(reg.WriteInteger("B", 2));
  const std::string after = TempRegistry::FileText(HKEY_CURRENT_USER);
  EXPECT_NE(after.find("\"A\"=dword:00000005\n\"B\"=dword:00000002\n"), std::string::npos);
  EXPECT_NE(after.find("[App\\New]\n\"S\"=\"hand\"\n"), std::string::npos);
  EXPECT_EQ(after.find("Typo"), std::string::npos);
}

TEST_F(RegistryTest, ARewriteKeepsTheModeAnAdministratorChose) {
  Registry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("App", true));
  const std::string path = RegistryHivePath(HKEY_CURRENT_USER);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(reg.WriteInteger("A", 1));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(RegistryTest, AnUnreadableHiveIsNeverOverwritten) {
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
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(writeAll("child") ? 0 : 1);
  EXPECT_TRUE(writeAll("parent"));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\Shared", false));
  EXPECT_EQ(reg.GetValueNames().size(), 2u * kWrites);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_EQ(reg.ReadInteger("child" + std::to_string(i)), i);
    EXPECT_EQ(reg.ReadInteger("parent" + std::to_string(i)), i);
  }
}

}  // namespace

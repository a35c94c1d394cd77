/*
 * Tests TConfig and the free registry helpers against the hives provided by the TempRegistry
 * fixture. The tests cover path handling, falling back to defaults, writes that are silently lost,
 * section behaviour, the machine-then-user fallback of the switch readers, and moving a 32-bit
 * key. Several tests compare the hive's file text before and after a call to prove that nothing
 * was written.
 */
#include "core/config/config.h"

#include <gtest/gtest.h>

#include "platform/tests/temp_registry.h"

using namespace ostravix;

namespace {

class ConfigTest : public testing::Test {
protected:
  // Each test works on the hives behind this member, and some tests read or set their file text
  // directly.
  TempRegistry temp_;
};

TEST_F(ConfigTest, OpenDropsOneTrailingBackslashAndRefusesAnEmptyPath) {
  TConfig config;
  EXPECT_EQ(config.RootKey(), HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(config.Open("Software\\App\\", true));
  EXPECT_EQ(config.Path(), "Software\\App");
  config.WriteInteger("V", 1);
  ASSERT_TRUE(config.Open("Software\\App", false));
  EXPECT_EQ(config.ReadInteger("V", 0), 1);
  EXPECT_FALSE(config.Open("", true));
  EXPECT_FALSE(config.Open("\\", true));
  // The failed Open closed the store that the earlier successful Open had left open.
  EXPECT_FALSE(config.IsOpen());
  // Only one of the two trailing backslashes is dropped, and the registry refuses the remaining
  // "Software\App\".
  EXPECT_FALSE(config.Open("Software\\App\\\\", true));
}

TEST_F(ConfigTest, ReadsFallBackToTheDefaultWheneverTheValueIsUnusable) {
  TConfig config;
  EXPECT_EQ(config.ReadInteger("V", 7), 7);  // not open
  EXPECT_EQ(config.ReadString("V", "d"), "d");
  EXPECT_TRUE(config.ReadBoolean("V", true));
  ASSERT_TRUE(config.Open("App", true));
  config.WriteString("Text", "12");
  config.WriteInteger("Five", 5);
  config.WriteInteger("Zero", 0);
  config.WriteBoolean("On", true);

  EXPECT_EQ(config.ReadInteger("Missing", -1), -1);
  // A value of the wrong kind reads as the default, just like a missing one.
  EXPECT_EQ(config.ReadInteger("Text", -1), -1);  // a string is not an integer
  EXPECT_EQ(config.ReadString("Five", "d"), "d");
  EXPECT_TRUE(config.ReadBoolean("Text", true));
  EXPECT_TRUE(config.ReadBoolean("Five", false));
  EXPECT_FALSE(config.ReadBoolean("Zero", true));
  // WriteBoolean stores the integer 1, so an integer read sees it.
  EXPECT_EQ(config.ReadInteger("On", 0), 1);
  // Value names match without regard to case.
  EXPECT_EQ(config.ReadString("TEXT", ""), "12");
}

TEST_F(ConfigTest, WritesOnAClosedOrReadOnlyStoreAreSilentlyLost) {
  TConfig closed;
  closed.WriteInteger("V", 1);
  closed.DeleteValue("V");
  EXPECT_FALSE(closed.ValueExists("V"));

  TConfig config;
  ASSERT_TRUE(config.Open("App", true));
  config.WriteInteger("V", 1);
  // With the hive read-only, the later writes vanish without an error, and the value written
  // before stays.
  SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, true);
  config.WriteInteger("V", 2);
  config.WriteString("S", "x");
  EXPECT_EQ(config.ReadInteger("V", 0), 1);
  EXPECT_FALSE(config.ValueExists("S"));
}

TEST_F(ConfigTest, SectionsAreSubkeysOfTheOpenedKey) {
  TConfig config;
  EXPECT_FALSE(config.OpenSection("TCPIP", true));
  ASSERT_TRUE(config.Open("App", true));
  config.WriteInteger("Top", 1);
  // The failed open returns the store to the base key, so "Top" is still readable.
  EXPECT_FALSE(config.OpenSection("Missing", false));
  EXPECT_EQ(config.ReadInteger("Top", 0), 1);  // still the key itself
  ASSERT_TRUE(config.OpenSection("TCPIP", true));
  EXPECT_EQ(config.Section(), "TCPIP");
  config.WriteInteger("Port", 8610);
  // The new section lands under App, not under TCPIP, because OpenSection starts from the base
  // path each time.
  ASSERT_TRUE(config.OpenSection("Other", true));  // sections do not nest
  EXPECT_TRUE(Registry(HKEY_LOCAL_MACHINE).KeyExists("App\\Other"));

  // Pre-filled so the test shows that ReadValueNames replaces the list's contents rather than
  // appending to them.
  std::vector<String> names{"stale"};
  ASSERT_TRUE(config.OpenSection("TCPIP", false));
  config.ReadValueNames(names);
  EXPECT_EQ(names, std::vector<String>{"Port"});
  config.Close();
  EXPECT_FALSE(config.IsOpen());
  EXPECT_EQ(config.ReadInteger("Port", 0), 0);
}

TEST_F(ConfigTest, AnIniFileStoreNeverOpens) {
  TConfig config(ctIniFile);
  EXPECT_FALSE(config.Open("App", true));
}

TEST_F(ConfigTest, SwitchReadersPreferTheMachineHive) {
  TConfig machine;
  ASSERT_TRUE(machine.Open("Software\\Quorvane\\Global", true));
  machine.WriteInteger("Count", 42);
  machine.WriteBoolean("Flag", true);
  EXPECT_EQ(ReadRegistryInteger("Software\\Quorvane\\Global", "Count", 1), 42);
  EXPECT_TRUE(ReadRegistryBoolean("Software\\Quorvane\\Global", "Flag", false));
  EXPECT_EQ(ReadRegistryInteger("Software\\Quorvane\\Global", "Absent", 100), 100);
  // The machine hive opened, so the user hive was never touched.
  EXPECT_FALSE(Registry(HKEY_CURRENT_USER).KeyExists("Software"));
}

// The readers open with create, so the first read of a missing key rewrites the hive; an
// administrator's mistyped line survives it, and the value it meant to set keeps its
// default until it is mended.
TEST_F(ConfigTest, ASwitchReadKeepsAMistypedLineOfTheHive) {
  // The second line is not in a form the hive parser accepts, so reading the hive reports on
  // stderr.
  const std::string typed =
      "[Software\\Quorvane Analytics\\TCPIP]\n"
      "\"TCPConnectionTimeout\"=dword 5000\n";
  TempRegistry::SetFileText(HKEY_LOCAL_MACHINE, typed);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ReadRegistryBoolean("Software\\Quorvane\\Global\\Codecs", "VideoDecoder_JPEG_IPP_Activated", true));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  // Opening with create wrote the missing Codecs key into the machine hive.
  EXPECT_TRUE(Registry(HKEY_LOCAL_MACHINE).KeyExists("Software\\Quorvane\\Global\\Codecs"));
  // The rewritten file still holds the unparsed text, after a newline.
  EXPECT_NE(TempRegistry::FileText(HKEY_LOCAL_MACHINE).find("\n" + typed), std::string::npos);
  TConfig config;
  ASSERT_TRUE(config.Open("Software\\Quorvane Analytics\\TCPIP", false));
  // The line that failed to parse set nothing, so the timeout reads as its default.
  EXPECT_EQ(config.ReadInteger("TCPConnectionTimeout", 4000), 4000);
}

TEST_F(ConfigTest, SwitchReadersFallBackToTheUserHiveWithoutMachineRights) {
  // A read-only machine hive makes the open with create fail there, sending the reader to the user
  // hive.
  SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, true);
  EXPECT_EQ(ReadRegistryInteger("Software\\Quorvane\\Global\\Handles", "MaxMsgPerHandle", 100), 100);
  EXPECT_TRUE(Registry(HKEY_CURRENT_USER).KeyExists("Software\\Quorvane\\Global\\Handles"));
  EXPECT_FALSE(Registry(HKEY_LOCAL_MACHINE).KeyExists("Software"));

  TConfig user;
  user.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.Open("Software\\Quorvane\\Global\\Handles", false));
  user.WriteInteger("MaxMsgPerHandle", 25);
  user.WriteBoolean("Flag", true);
  EXPECT_EQ(ReadRegistryInteger("Software\\Quorvane\\Global\\Handles", "MaxMsgPerHandle", 100), 25);
  EXPECT_TRUE(ReadRegistryBoolean("Software\\Quorvane\\Global\\Handles", "Flag", false));

  SetHiveReadOnlyForTesting(HKEY_CURRENT_USER, true);
  // With both hives read-only, the reader gets the default even though the user key exists.
  EXPECT_EQ(ReadRegistryInteger("Software\\Quorvane\\Global\\Handles", "MaxMsgPerHandle", 100), 100);
}

TEST_F(ConfigTest, Convert32To64BitMovesTheWholeKey) {
  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\Wow6432Node\\Quorvane Analytics\\TCPIP", true));
  ASSERT_TRUE(reg.WriteInteger("ThreadedSocketsCount", 3));
  ASSERT_TRUE(reg.OpenKey("Software\\Wow6432Node\\Quorvane Analytics", true));
  // A value stored in the encrypted form must move unchanged.
  ASSERT_TRUE(reg.WriteString("AdminPassword", "4-EV1:"));

  T64BitCompatMoveKeys::Convert32To64Bit(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Quorvane Analytics",
                                         "Software\\Quorvane Analytics");
  // The source is gone and its values and its TCPIP subkey now sit under the destination.
  EXPECT_FALSE(reg.KeyExists("Software\\Wow6432Node\\Quorvane Analytics"));
  TConfig config;
  ASSERT_TRUE(config.Open("Software\\Quorvane Analytics", false));
  EXPECT_EQ(config.ReadString("AdminPassword", ""), "4-EV1:");
  ASSERT_TRUE(config.OpenSection("TCPIP", false));
  EXPECT_EQ(config.ReadInteger("ThreadedSocketsCount", 0), 3);
}

TEST_F(ConfigTest, Convert32To64BitWithoutSourceChangesNothing) {
  TConfig config;
  ASSERT_TRUE(config.Open("Software\\Quorvane Analytics", true));
  config.WriteInteger("Port", 8610);
  const std::string before = TempRegistry::FileText(HKEY_LOCAL_MACHINE);
  T64BitCompatMoveKeys::Convert32To64Bit(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Quorvane Analytics",
                                         "Software\\Quorvane Analytics");
  // With no source key, the machine hive's text is byte for byte the same.
  EXPECT_EQ(TempRegistry::FileText(HKEY_LOCAL_MACHINE), before);
  T64BitCompatMoveKeys::Convert32To64Bit(HKEY_CURRENT_USER, "Software\\Wow6432Node\\Quorvane Analytics",
                                         "Software\\Quorvane Analytics");
  // The user hive stays empty, so nothing was created there either.
  EXPECT_EQ(TempRegistry::FileText(HKEY_CURRENT_USER), "");
}

}  // namespace

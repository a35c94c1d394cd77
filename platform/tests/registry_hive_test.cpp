#include "platform/registry_hive.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

RegValue Dword(const std::string& name, uint32_t v) {
  return {name, RegValueType::DWord, {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}};
}

// One key of every value kind and form, under an empty intermediate key and above an empty
// leaf key.
RegKey SampleHive() {
  RegKey app{"Quorvane Analytics", {}, {RegKey{"TCPIP", {}, {}}}};
  app.Values = {
      Dword("Port", 8610),
      {"Name", RegValueType::String, "a \"b\" c:\\d"},
      {"", RegValueType::String, "default"},
      {"Blob", RegValueType::Binary, std::string("\x00\xff\x10", 3)},
      {"Path", RegValueType::ExpandString, "%A%"},
      {"Lines", RegValueType::String, "a\nb"},
      {"Big", RegValueType::QWord, "\x01\x02\x03\x04\x05\x06\x07\x08"},
      {"A\xC3\xA7\xC3\xA3o", RegValueType::String, "\xF0\x9F\x98\x80"},
      {"Empty", RegValueType::String, ""},
      {"Tabbed", RegValueType::String, "a\tb"},
  };
  RegKey root;
  root.SubKeys.push_back(RegKey{"Software", {}, {app}});
  return root;
}

const char* const kSampleText =
    "; Ostravix registry hive HKEY_LOCAL_MACHINE. Read again on every access; lines that cannot be read are "
    "dropped on the next write.\n"
    "\n[Software]\n"
    "\n[Software\\Quorvane Analytics]\n"
    "\"Port\"=dword:000021a2\n"
    "\"Name\"=\"a \\\"b\\\" c:\\\\d\"\n"
    "@=\"default\"\n"
    "\"Blob\"=hex:00,ff,10\n"
    "\"Path\"=hex(2):25,00,41,00,25,00,00,00\n"
    "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
    "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
    "\"A\xC3\xA7\xC3\xA3o\"=\"\xF0\x9F\x98\x80\"\n"
    "\"Empty\"=\"\"\n"
    "\"Tabbed\"=\"a\tb\"\n"
    "\n[Software\\Quorvane Analytics\\TCPIP]\n";

TEST(RegistryHiveTest, FormatsEveryKindInTheRegLayout) {
  EXPECT_EQ(FormatHive(SampleHive(), "HKEY_LOCAL_MACHINE"), kSampleText);
}

TEST(RegistryHiveTest, ParsesItsOwnFormatBackUnchanged) {
  std::vector<size_t> bad;
  EXPECT_EQ(ParseHive(kSampleText, "HKEY_LOCAL_MACHINE", &bad), SampleHive());
  EXPECT_TRUE(bad.empty());
}

TEST(RegistryHiveTest, ParsesWhatAnAdministratorMightWrite) {
  const std::string text =
      "\xEF\xBB\xBF; exported by hand\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\App]\r\n"
      "  \"Count\" = DWORD:A  \r\n"
      "\"Key\"=hex:01,02,\\\r\n"
      "    03\r\n"
      "\"Wide\"=hex(2):e9,00,\\\n"
      "  00,00\n"
      "[software\\app\\Sub]\n"
      "\"X\"=\"1\"\n";
  std::vector<size_t> bad;
  const RegKey root = ParseHive(text, "HKEY_LOCAL_MACHINE", &bad);
  EXPECT_TRUE(bad.empty());
  const RegKey* app = FindKey(root, "Software\\APP");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->Name, "App");
  ASSERT_EQ(root.SubKeys.size(), 1u);
  EXPECT_EQ(root.SubKeys[0].Name, "SOFTWARE");  // case as first written
  EXPECT_EQ(*app->FindValue("count"), Dword("Count", 10));
  EXPECT_EQ(app->FindValue("KEY")->Data, "\x01\x02\x03");
  EXPECT_EQ(*app->FindValue("Wide"), (RegValue{"Wide", RegValueType::ExpandString, "\xC3\xA9"}));
  EXPECT_EQ(FindKey(root, "Software\\App\\Sub")->FindValue("X")->Data, "1");
}

TEST(RegistryHiveTest, SkipsLinesItCannotReadAndNamesThem) {
  const std::string text =
      "\"Orphan\"=\"no key yet\"\n"  // 1
      "[Good]\n"                       // 2
      "\"A\"=\"1\"\n"                  // 3
      "\"B\"=dword:123456789\n"        // 4: nine digits
      "\"C\"=\"unterminated\n"         // 5
      "\"D\"=hex:1,zz\n"               // 6
      "\"E\"=\"bad \\escape\"\n"       // 7
      "\"F\"=text\n"                   // 8
      "[Bad\\\\Path]\n"                // 9: empty key name
      "\"G\"=\"under a bad header\"\n" // 10
      "[Good]\n"                       // 11
      "\"H\"=hex(2):41\n"              // 12: odd UTF-16 length
      "\"I\"=\"2\"\n"                   // 13
      "\"J\"=\"a\rb\"\n";              // 14: a CR inside the text
  std::vector<size_t> bad;
  const RegKey root = ParseHive(text, "HKEY_CURRENT_USER", &bad);
  EXPECT_EQ(bad, (std::vector<size_t>{1, 4, 5, 6, 7, 8, 9, 10, 12, 14}));
  ASSERT_EQ(root.SubKeys.size(), 1u);
  const RegKey& good = root.SubKeys[0];
  ASSERT_EQ(good.Values.size(), 2u);
  EXPECT_EQ(good.Values[0].Name, "A");
  EXPECT_EQ(good.Values[1].Name, "I");
}

TEST(RegistryHiveTest, KeyPathsRejectEmptyAndControlNames) {
  std::vector<std::string> names;
  EXPECT_TRUE(SplitKeyPath("\\A\\B", names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(SplitKeyPath("", names));
  EXPECT_TRUE(names.empty());
  for (const char* bad : {"A\\", "A\\\\B", "\\\\A", "A\\B\nC", "A\\\x01"}) EXPECT_FALSE(SplitKeyPath(bad, names)) << bad;
}

TEST(RegistryHiveTest, MergeReplacesValuesAndMergesSubkeys) {
  RegKey target{"T", {Dword("Keep", 1), Dword("Replace", 2)}, {RegKey{"Sub", {Dword("Old", 3)}, {}}}};
  const RegKey source{"S", {Dword("REPLACE", 20), Dword("New", 4)}, {RegKey{"SUB", {Dword("Added", 5)}, {}}}};
  target.MergeFrom(source);
  EXPECT_EQ(target.Values, (std::vector<RegValue>{Dword("Keep", 1), Dword("Replace", 20), Dword("New", 4)}));
  ASSERT_EQ(target.SubKeys.size(), 1u);
  EXPECT_EQ(target.SubKeys[0].Values, (std::vector<RegValue>{Dword("Old", 3), Dword("Added", 5)}));
}

}  // namespace

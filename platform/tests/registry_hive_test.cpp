/*
 * Tests the text form of a registry hive. FormatHive writes a RegKey tree in the .reg layout, and
 * ParseHive reads it back, reporting lines it cannot read as RegBadLine entries. Their text is
 * kept, so a later format writes them back where they stood. Key and value names match without
 * regard to case and keep their first spelling. Other cases cover key depth limits, the name index
 * behind many siblings, and MergeFrom.
 */
#include "platform/registry_hive.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

RegValue Dword(const std::string& name, uint32_t v) {
  // Packs v little-endian into four bytes, the form DWord data takes in these tests.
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
  // root stands for the hive itself and has no name, so its one subkey becomes the first header,
  // "[Software]".
  RegKey root;
  root.SubKeys.push_back(RegKey{"Software", {}, {app}});
  return root;
}

// Port 8610 is 0x21a2, written as dword:000021a2, and the empty name is written as @. An
// ExpandString, or a string holding a newline, is written as hex(2) or hex(1) UTF-16LE bytes plus
// a 00,00 end: "%A%" becomes 25,00,41,00,25,00,00,00. A tab stays inside quotes. Software and
// TCPIP have no values but still get headers.
const char* const kSampleText =
    "; Ostravix registry hive HKEY_LOCAL_MACHINE. Read again when the file changes; lines that cannot be read "
    "are kept as they stand.\n"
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
  EXPECT_EQ(FormatHive({SampleHive(), ""}, "HKEY_LOCAL_MACHINE"), kSampleText);
}

TEST(RegistryHiveTest, ParsesItsOwnFormatBackUnchanged) {
  std::vector<RegBadLine> bad;
  EXPECT_EQ(ParseHive(kSampleText, "HKEY_LOCAL_MACHINE", &bad), (RegHive{SampleHive(), ""}));
  EXPECT_TRUE(bad.empty());
}

TEST(RegistryHiveTest, ParsesWhatAnAdministratorMightWrite) {
  // Accepted here: a BOM, CRLF ends, spaces around = and after the value, an upper-case DWORD with
  // one unpadded hex digit, backslash continuations, a header naming the hive root, and a repeat
  // of a key path in other case.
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
  std::vector<RegBadLine> bad;
  const RegKey root = ParseHive(text, "HKEY_LOCAL_MACHINE", &bad).Root;
  EXPECT_TRUE(bad.empty());
  const RegKey* app = FindKey(root, "Software\\APP");
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->Name, "App");
  ASSERT_EQ(root.SubKeys.size(), 1u);
  // The later "[software\\app\\Sub]" header reuses the existing keys, found without regard to
  // case.
  EXPECT_EQ(root.SubKeys[0].Name, "SOFTWARE");  // case as first written
  // DWORD data is hex, so "A" gives Count = 10.
  EXPECT_EQ(*app->FindValue("count"), Dword("Count", 10));
  EXPECT_EQ(app->FindValue("KEY")->Data, "\x01\x02\x03");
  // The bytes e9,00 are one UTF-16 unit, followed by the 00,00 end, and are stored as two UTF-8
  // bytes.
  EXPECT_EQ(*app->FindValue("Wide"), (RegValue{"Wide", RegValueType::ExpandString, "\xC3\xA9"}));
  EXPECT_EQ(FindKey(root, "Software\\App\\Sub")->FindValue("X")->Data, "1");
}

std::vector<size_t> LineNumbers(const std::vector<RegBadLine>& bad) {
  std::vector<size_t> lines;
  for (const RegBadLine& b : bad) lines.push_back(b.Line);
  return lines;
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
  std::vector<RegBadLine> bad;
  const RegKey root = ParseHive(text, "HKEY_CURRENT_USER", &bad).Root;
  EXPECT_EQ(LineNumbers(bad), (std::vector<size_t>{1, 4, 5, 6, 7, 8, 9, 10, 12, 14}));
  ASSERT_EQ(root.SubKeys.size(), 1u);
  const RegKey& good = root.SubKeys[0];
  ASSERT_EQ(good.Values.size(), 2u);
  EXPECT_EQ(good.Values[0].Name, "A");
  EXPECT_EQ(good.Values[1].Name, "I");
}

const std::string kOwnComment =
    "; Ostravix registry hive HKEY_CURRENT_USER. Read again when the file changes; lines that cannot be read are "
    "kept as they stand.\n";

// What an administrator typed and the store does not understand is written back byte for
// byte, in the section it stood in, and reads back the same.
TEST(RegistryHiveTest, UnreadLinesAreWrittenBackWhereTheyStood) {
  struct Case {
    const char* name;
    std::string text, written;
  };
  // Each case pairs typed text with the output expected after the store's own comment. Lines that
  // are read are rewritten with LF ends in canonical form, such as dword:1 as dword:00000001. Kept
  // lines and comments keep their CRLF and spaces. A second [App] header merges into the first, so
  // B is written before the refused [Bad\\Path] block.
  const Case cases[] = {
      {"a mistyped value between two values",
       "[App]\n\"A\"=dword:00000001\n\"TCPConnectionTimeout\"=dword 5000\n\"B\"=\"x\"\n",
       "\n[App]\n\"A\"=dword:00000001\n\"TCPConnectionTimeout\"=dword 5000\n\"B\"=\"x\"\n"},
      {"comments with their blanks and line ends", "; mine\r\n[App]\r\n  ; about A \r\n\"A\"=dword:1\r\n",
       "; mine\r\n\n[App]\n  ; about A \r\n\"A\"=dword:00000001\n"},
      {"a value before the first header", "\"Orphan\"=\"x\"\n[App]\n", "\"Orphan\"=\"x\"\n\n[App]\n"},
      {"the store's own comment is not doubled", kOwnComment + "\n[App]\n", "\n[App]\n"},
      {"a refused header and its lines stay after the section before them",
       "[App]\n\"A\"=\"1\"\n[Bad\\\\Path]\n\"G\"=\"2\"\n[App]\n\"B\"=\"3\"\n[App\\Sub]\n",
       "\n[App]\n\"A\"=\"1\"\n\"B\"=\"3\"\n[Bad\\\\Path]\n\"G\"=\"2\"\n\n[App\\Sub]\n"},
      {"a kept line ending in a backslash does not run into the next value",
       "[App]\n\"A\"=hex:01,\\\n\n[App]\n\"B\"=\"3\"\n", "\n[App]\n\"A\"=hex:01,\\\n\n\"B\"=\"3\"\n"},
      {"a continued line that cannot be read is kept whole", "[App]\n\"A\"=hex:01,\\\r\n  zz\r\n",
       "\n[App]\n\"A\"=hex:01,\\\r\n  zz\r\n"},
      {"a header ends a continuation", "[App]\n\"A\"=hex:01,\\\n[Next]\n\"B\"=\"1\"\n",
       "\n[App]\n\"A\"=hex:01,\\\n\n[Next]\n\"B\"=\"1\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = FormatHive(ParseHive(c.text, "HKEY_CURRENT_USER"), "HKEY_CURRENT_USER");
    EXPECT_EQ(written, kOwnComment + c.written);
    // Parsing the written text gives the same hive as parsing what was typed.
    EXPECT_EQ(ParseHive(written, "HKEY_CURRENT_USER"), ParseHive(c.text, "HKEY_CURRENT_USER"));
  }
}

TEST(RegistryHiveTest, ChangesKeepUnreadLinesBeforeTheValueTheyStoodBefore) {
  RegKey key = ParseHive("[K]\n\"A\"=\"1\"\n; about B\n\"B\"=\"2\"\n; last\n", "").Root.SubKeys[0];
  // "; about B" stays tied to B and "; last" trails the key. After A is deleted (matched as "a"),
  // C is added and B replaced, the comment stays before B and C goes after the trailing comment.
  key.DeleteValue("a");
  key.SetValue({"C", RegValueType::String, "3"});
  key.SetValue({"B", RegValueType::String, "4"});
  EXPECT_EQ(FormatHive({RegKey{"", {}, {key}}, ""}, "HKEY_CURRENT_USER"),
            kOwnComment + "\n[K]\n; about B\n\"B\"=\"4\"\n; last\n\"C\"=\"3\"\n");
}

// Deeper keys would cost a stack frame per level wherever the tree is walked.
TEST(RegistryHiveTest, KeysNestedDeeperThanTheLimitAreRefusedAndTheRestLoads) {
  struct Case {
    size_t depth;
    bool loaded;
  };
  // Three depths: exactly kMaxRegKeyDepth loads, while one more level and a million levels are
  // both refused.
  for (const Case c : {Case{kMaxRegKeyDepth, true}, Case{kMaxRegKeyDepth + 1, false}, Case{1000000, false}}) {
    SCOPED_TRACE(c.depth);
    std::string path = "HKEY_CURRENT_USER";
    // The HKEY_CURRENT_USER prefix names the hive root, so only the "\\k" parts count toward
    // depth.
    for (size_t i = 0; i < c.depth; ++i) path += "\\k";
    const std::string deep = "[" + path + "]\n\"V\"=\"deep\"\n";
    const std::string text = "[Before]\n\"A\"=\"1\"\n" + deep + "[After]\n\"B\"=\"2\"\n";
    std::vector<RegBadLine> bad;
    const RegHive hive = ParseHive(text, "HKEY_CURRENT_USER", &bad);
    ASSERT_NE(FindKey(hive.Root, "Before"), nullptr);
    ASSERT_NE(FindKey(hive.Root, "After"), nullptr);
    EXPECT_EQ(FindKey(hive.Root, "After")->FindValue("B")->Data, "2");
    EXPECT_EQ(hive.Root.FindSubKey("k") != nullptr, c.loaded);
    if (c.loaded) {
      EXPECT_TRUE(bad.empty());
      continue;
    }
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[0].Line, 3u);
    EXPECT_EQ(bad[0].Why, RegBadLine::TooDeep);
    EXPECT_EQ(bad[1].Why, RegBadLine::Unreadable);  // its value has no key to go to
    // Kept as typed, and refused again when read back.
    const std::string written = FormatHive(hive, "HKEY_CURRENT_USER");
    EXPECT_NE(written.find("\n[Before]\n\"A\"=\"1\"\n" + deep), std::string::npos);
    // The kept deep header is refused the same way when the written text is parsed again.
    EXPECT_EQ(ParseHive(written, "HKEY_CURRENT_USER"), hive);
  }
}

TEST(RegistryHiveTest, KeyPathsStopAtTheDepthLimit) {
  std::vector<std::string> names;
  std::string path = "k";
  for (size_t i = 1; i < kMaxRegKeyDepth; ++i) path += "\\k";
  // Exactly kMaxRegKeyDepth names split; one more component fails.
  EXPECT_TRUE(SplitKeyPath(path, names));
  EXPECT_EQ(names.size(), kMaxRegKeyDepth);
  EXPECT_FALSE(SplitKeyPath(path + "\\k", names));
}

// Many siblings are found through an index; it must agree with the names as they change.
TEST(RegistryHiveTest, ManySiblingsAreFoundByNameAsTheyComeAndGo) {
  RegKey key;
  constexpr int kCount = 1000;
  for (int i = 0; i < kCount; ++i) {
    key.SubKey("Key" + std::to_string(i));
    key.SetValue(Dword("Value" + std::to_string(i), uint32_t(i)));
  }
  ASSERT_TRUE(key.DeleteSubKey("KEY10"));
  ASSERT_TRUE(key.DeleteValue("value10"));
  key.SubKey("Key10");
  // Pushing straight into SubKeys skips SubKey, yet FindSubKey must still find the appended key.
  key.SubKeys.push_back(RegKey{"Appended"});  // directly, as a caller may
  EXPECT_EQ(key.SubKeys.size(), size_t(kCount) + 1);
  // One of the 1000 keys was deleted, so the 999 left sit at 0..998. The recreated Key10 is
  // appended at 999 = kCount - 1, and Appended follows at 1000.
  EXPECT_EQ(key.SubKeys[kCount - 1].Name, "Key10");
  EXPECT_NE(key.FindSubKey("APPENDED"), nullptr);
  EXPECT_EQ(key.FindValue("Value10"), nullptr);
  for (int i = 0; i < kCount; ++i) {
    const RegKey* sub = key.FindSubKey("kEY" + std::to_string(i));
    ASSERT_NE(sub, nullptr) << i;
    // SameRegName ignores case, matching the mixed spellings used in these lookups.
    EXPECT_TRUE(SameRegName(sub->Name, "Key" + std::to_string(i)));
    if (i == 10) continue;
    const RegValue* value = key.FindValue("VALUE" + std::to_string(i));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(*value, Dword("Value" + std::to_string(i), uint32_t(i)));
  }
  EXPECT_EQ(key.FindSubKey("Key1000"), nullptr);
}

TEST(RegistryHiveTest, KeyPathsRejectEmptyAndControlNames) {
  std::vector<std::string> names;
  // A leading backslash is allowed and adds no empty name; an empty path yields zero names.
  EXPECT_TRUE(SplitKeyPath("\\A\\B", names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(SplitKeyPath("", names));
  EXPECT_TRUE(names.empty());
  // A trailing, doubled or leading doubled backslash makes an empty name, and newline or control
  // bytes are refused.
  for (const char* bad : {"A\\", "A\\\\B", "\\\\A", "A\\B\nC", "A\\\x01"}) EXPECT_FALSE(SplitKeyPath(bad, names)) << bad;
}

TEST(RegistryHiveTest, MergeReplacesValuesAndMergesSubkeys) {
  RegKey target{"T", {Dword("Keep", 1), Dword("Replace", 2)}, {RegKey{"Sub", {Dword("Old", 3)}, {}}}};
  const RegKey source{"S", {Dword("REPLACE", 20), Dword("New", 4)}, {RegKey{"SUB", {Dword("Added", 5)}, {}}}};
  target.MergeFrom(source);
  // Values match without case: "REPLACE" updates Replace in place and keeps the target's spelling,
  // and New is appended.
  EXPECT_EQ(target.Values, (std::vector<RegValue>{Dword("Keep", 1), Dword("Replace", 20), Dword("New", 4)}));
  ASSERT_EQ(target.SubKeys.size(), 1u);
  // SUB merges into Sub, so Old stays and Added follows it.
  EXPECT_EQ(target.SubKeys[0].Values, (std::vector<RegValue>{Dword("Old", 3), Dword("Added", 5)}));
}

}  // namespace

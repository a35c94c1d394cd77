/*
 * Tests the TCrypt hashing and cipher layer, the TSimpleConfigCrypt stored-value form, and
 * GenerateRandomToken against fixed expected texts. Hash cases call both the String and the byte
 * overload and require the same upper-case hex digest from each. Encrypt cases check fixed
 * outputs, round trips for every cipher and key-hash selector, and that the Base64 length follows
 * the input length. The ConfigCryptTest fixture points OSTRAVIX_CONFIG_SEED_FILE at a temporary
 * file it writes or removes, so each stored value depends on a seed the test chooses.
 */
#include "core/config/crypt.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

using namespace ostravix;

namespace {

// One hash expectation: the input text, the hash selector, and the expected upper-case hex digest.
struct HashCase {
  const char* text;
  int8_t type;
  const char* digest;
};

TEST(CryptHashTest, GivesUpperCaseHexOfTheUtf8Digest) {
  // The kHashNone row expects the MD5 digest of "abc", so Hash treats the none selector as MD5.
  const HashCase cases[] = {
      {"", kHashMD5, "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", kHashMD5, "900150983CD24FB0D6963F7D28E17F72"},
      {"abc", kHashNone, "900150983CD24FB0D6963F7D28E17F72"},
      {"A\xC3\xA7\xC3\xA3o", kHashMD5, "369B1710073ECD32E2648F40437337B2"},
      {"abc", kHashSHA1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abc", kHashSHA256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abc", kHashSHA512,
       "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80"
       "E2A9AC94FA54CA49F"},
  };
  for (const HashCase& c : cases) {
    EXPECT_EQ(TCrypt::Hash(String(c.text), c.type), c.digest) << c.text << " " << int(c.type);
    // The byte overload gets the text's bytes up to its first NUL through strlen, and must give
    // the same digest as the String overload.
    const TBytes bytes(c.text, c.text + strlen(c.text));
    EXPECT_EQ(TCrypt::Hash(bytes, c.type), c.digest);
  }
}

// One encryption expectation: plain text, cipher selector, key-hash selector, and the expected
// Base64 output under the key "key".
struct EncryptCase {
  const char* text;
  uint8_t cipher;
  int8_t keyHash;
  const char* base64;
};

// Reference texts made with OpenSSL's own AES and Blowfish: MD5 of the key text as the key,
// the encrypted zero block as the vector, CFB-8, Base64.
TEST(CryptEncryptTest, MatchesTheReferenceFraming) {
  // Each row is checked both ways: the text must encrypt to the Base64, and the Base64 must
  // decrypt back to the text.
  const EncryptCase cases[] = {
      {"hello", kCipherRijndael, kHashNone, "jjIgSRQ="},
      {"hello", kCipherBlowfish, kHashNone, "PEBmhpw="},
      {"A\xC3\xA7\xC3\xA3o \xF0\x9F\x98\x80", kCipherRijndael, kHashSHA256, "2pNOu7PYpcZMgAg="},
      {"A\xC3\xA7\xC3\xA3o \xF0\x9F\x98\x80", kCipherBlowfish, kHashSHA1, "AF6BrsBp2YwWy+I="},
  };
  for (const EncryptCase& c : cases) {
    EXPECT_EQ(TCrypt::Encrypt(c.text, "key", c.cipher, c.keyHash), c.base64) << int(c.cipher);
    EXPECT_EQ(TCrypt::Decrypt(c.base64, "key", c.cipher, c.keyHash), c.text);
  }
}

TEST(CryptEncryptTest, EveryCipherAndKeyHashRoundTripsAtTheInputsLength) {
  // The texts cover the empty case, a single byte, plain ASCII, non-ASCII bytes, and a 1000-byte
  // run.
  const String texts[] = {"", "a", "hello world", "A\xC3\xA7\xC3\xA3o \xF0\x9F\x98\x80", String(1000, 'x')};
  for (uint8_t cipher : {kCipherBlowfish, kCipherRC5, kCipherRC6, kCipherRijndael}) {
    // Walks every key-hash selector from kHashNone to kHashSHA512 inclusive, which relies on the
    // selectors being consecutive integers.
    for (int8_t keyHash = kHashNone; keyHash <= kHashSHA512; ++keyHash) {
      for (const String& text : texts) {
        const String sealed = TCrypt::Encrypt(text, "k\xC3\xA9y", cipher, keyHash);
        // The cipher text is exactly as long as the input, with no padding or header, so only
        // Base64 adds length: 11 bytes give (11 + 2) / 3 * 4 = 16 characters, and 0 bytes give 0.
        EXPECT_EQ(sealed.size(), (text.size() + 2) / 3 * 4);
        EXPECT_EQ(TCrypt::Decrypt(sealed, "k\xC3\xA9y", cipher, keyHash), text) << int(cipher) << int(keyHash);
      }
    }
  }
}

TEST(CryptEncryptTest, SelectorsAndKeysChangeTheOutput) {
  const String text = "the same text";
  std::set<String> outputs;
  for (uint8_t cipher : {kCipherBlowfish, kCipherRC5, kCipherRC6, kCipherRijndael})
    outputs.insert(TCrypt::Encrypt(text, "key", cipher, kHashNone));
  outputs.insert(TCrypt::Encrypt(text, "key", kCipherRC5, kHashMD5));
  outputs.insert(TCrypt::Encrypt(text, "Key", kCipherRC5, kHashNone));
  // Four ciphers, one extra key hash and one key differing only in case give six distinct outputs,
  // so each input changes the cipher text.
  EXPECT_EQ(outputs.size(), 6u);
  // Unknown cipher selectors mean RC5.
  EXPECT_EQ(TCrypt::Encrypt(text, "key", 7, kHashNone), TCrypt::Encrypt(text, "key", kCipherRC5, kHashNone));
}

// A wrong key still decrypts to some non-empty text instead of failing. Malformed Base64 gives ""
// from Decrypt but nullopt from DecryptBytes. An empty input is valid and gives empty bytes, so
// only DecryptBytes separates an empty result from an unreadable one.
TEST(CryptEncryptTest, DecryptNeverFails) {
  const String sealed = TCrypt::Encrypt("secret", "right", kCipherRC5, kHashSHA512);
  const String wrong = TCrypt::Decrypt(sealed, "wrong", kCipherRC5, kHashSHA512);
  EXPECT_NE(wrong, "secret");
  EXPECT_FALSE(wrong.empty());
  for (const char* bad : {"a", "a===", "ab=c", "ab\x01=", "####"}) {
    EXPECT_EQ(TCrypt::Decrypt(bad, "k", kCipherRC5, kHashNone), "") << bad;
    EXPECT_EQ(TCrypt::DecryptBytes(bad, "k", kCipherRC5, kHashNone), std::nullopt) << bad;
  }
  EXPECT_EQ(TCrypt::DecryptBytes("", "k", kCipherRC5, kHashNone), TBytes{});
}

// Stored values under a seed file of the test's own.
class ConfigCryptTest : public testing::Test {
protected:
  // The process id in the directory name keeps test processes that run at the same time from
  // sharing a seed file. Calling UseSeed(nullptr) makes every test start with the variable naming
  // an absent file, which selects the built-in seed.
  ConfigCryptTest() : dir_(std::filesystem::temp_directory_path() / ("ostravix-seed-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    UseSeed(nullptr);
  }
  // Clearing the variable keeps later tests in the same process from reading a seed path whose
  // directory is about to be removed.
  ~ConfigCryptTest() override {
    unsetenv("OSTRAVIX_CONFIG_SEED_FILE");
    std::filesystem::remove_all(dir_);
  }
  // nullptr: no seed file at all, so the built-in seed.
  void UseSeed(const char* content) {
    const auto path = dir_ / "seed";
    // The old file is removed first so that nullptr leaves no file behind. std::filesystem::remove
    // returns false rather than throwing when the file does not exist.
    std::filesystem::remove(path);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // any encrypt call reads it.
    if (content) std::ofstream(path) << content;
    setenv("OSTRAVIX_CONFIG_SEED_FILE", path.c_str(), 1);
  }

  std::filesystem::path dir_;
};

TEST_F(ConfigCryptTest, TheBuiltInSeedGivesTheSharedStoredText) {
  const String stored = TSimpleConfigCrypt::EncryptValue("admin");
  // The number before the dash is the length of the item after it: "EV1:" is 4 characters and the
  // 8 Base64 characters of the 5-byte text make 12.
  EXPECT_EQ(stored, "12-EV1:TpiZIHM=");
  // Encrypting is deterministic: the same seed and text always give the same stored text.
  EXPECT_EQ(TSimpleConfigCrypt::EncryptValue("admin"), stored);
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue(stored), "admin");
}

TEST_F(ConfigCryptTest, ASeedFileGivesItsOwnFixedStoredText) {
  // The seed is the first line with its surrounding spaces trimmed. Storing the same value under
  // the bare "TestSeed42" gives the same text, which proves the trimming.
  UseSeed("  TestSeed42 \n second line ignored\n");
  const String stored = TSimpleConfigCrypt::EncryptValue("P\xC3\xA4ssw0rd");
  // The 9-byte text gives 12 Base64 characters, so "EV1:" plus the payload makes an item 16 long.
  EXPECT_EQ(stored, "16-EV1:rjWGKWCVwG6m");
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue(stored), "P\xC3\xA4ssw0rd");
  UseSeed("TestSeed42");
  EXPECT_EQ(TSimpleConfigCrypt::EncryptValue("P\xC3\xA4ssw0rd"), stored);
  // A file holding only a line end counts as empty, so the built-in seed is used again.
  UseSeed("\n");
  EXPECT_EQ(TSimpleConfigCrypt::EncryptValue("admin"), "12-EV1:TpiZIHM=");  // empty file: built-in
}

TEST_F(ConfigCryptTest, AValueStoredUnderAnotherSeedIsUnreadable) {
  UseSeed("FirstSeed1");
  const String stored = TSimpleConfigCrypt::EncryptValue("correct horse battery staple");
  UseSeed("OtherSeed2");
  EXPECT_TRUE(TSimpleConfigCrypt::IsValueEncryted(stored));
  // The stored text still has the marked form, but DecryptValue reports nullopt under a different
  // seed instead of returning wrong text.
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue(stored), std::nullopt);
}

TEST_F(ConfigCryptTest, OnlyTheFirstMarkedItemIsRead) {
  const String sealed = TSimpleConfigCrypt::EncryptValue("v");  // "<n>-EV1:<base64>"
  // The item is everything after the first dash, which is the "EV1:" marker and the Base64.
  const String item = sealed.substr(sealed.find('-') + 1);
  // "3-abc" is a well-formed item of length 3 that is not marked, so it is skipped and the scan
  // continues into the next field.
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue("3-abc" + sealed), "v");
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue("plain"), std::nullopt);
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue("6-EV1:@@"), std::nullopt);  // not Base64
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue(""), std::nullopt);
  // An empty value still gets the marker, so its item is 4 long.
  EXPECT_EQ(TSimpleConfigCrypt::EncryptValue(""), "4-EV1:");
  EXPECT_EQ(TSimpleConfigCrypt::DecryptValue("4-EV1:"), "");
  // Ties the leading number to the item's length for a value produced by EncryptValue.
  EXPECT_EQ(item.size(), std::stoul(sealed.substr(0, sealed.find('-'))));
}

TEST(ConfigCryptMarkerTest, IsValueEncrytedReadsTheFieldString) {
  // Each pair is a stored value and whether IsValueEncryted must accept it.
  const std::pair<const char*, bool> cases[] = {
      {"4-EV1:", true},
      {"8-EV1:abcd", true},
      {"3-abc8-EV1:abcd", true},  // a later item counts
      {"4-ev1:", false},          // the marker's case matters
      {"EV1:abcd", false},        // not a field string
      {"x-EV1:", false},
      {"3-abcX-EV1:", false},     // scanning stops at a length that is not a number
      {"5-xEV1:", false},
      {"", false},
      {"1-\xC3\xA9" "4-EV1:", true},  // lengths count UTF-16 units, not bytes
  };
  // The value is streamed on failure so the failing case shows in the report.
  for (const auto& [value, expected] : cases) EXPECT_EQ(TSimpleConfigCrypt::IsValueEncryted(value), expected) << value;
}

TEST(RandomTokenTest, TokensAreThirtyTwoUpperHexAndDistinct) {
  // Only digits and upper-case A to F are accepted, so a lower-case hex token fails.
  const auto upperHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  std::set<String> seen;
  for (int i = 0; i < 1000; ++i) {
    const String token = GenerateRandomToken();
    ASSERT_EQ(token.size(), 32u);
    ASSERT_TRUE(std::all_of(token.begin(), token.end(), upperHex)) << token;
    seen.insert(token);
  }
  // 1000 tokens with no repeat; a duplicate would shrink the set.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace

/*
 * Checks the block ciphers against published single-block vectors, and CFB8 mode against a
 * standard vector, a split-call run and a round trip. Hex turns the vector strings into bytes, and
 * Make<C> wraps each cipher's constructor in a factory that takes a key. The parameterised test
 * builds one cipher per case, encrypts one block in place and compares the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/aes_cipher.h"
#include "platform/blowfish.h"
#include "platform/cfb8.h"
#include "platform/rc_ciphers.h"

using namespace ostravix;

namespace {

std::vector<uint8_t> Hex(const std::string& hex) {
  std::vector<uint8_t> out;
  // Takes two hex digits at a time and ignores a trailing odd digit, so "ABC" gives the single
  // byte 0xAB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

using CipherFactory = std::function<std::unique_ptr<BlockCipher>(const std::vector<uint8_t>&)>;

template <class C>
CipherFactory Make() {
  // Passes the key as a pointer and a length, so keys of any size, from one byte to 16, reach the
  // constructor unchanged.
  return [](const std::vector<uint8_t>& key) { return std::make_unique<C>(key.data(), key.size()); };
}

struct VectorCase {
  const char* label;
  CipherFactory make;
  std::string key, plain, cipher;
};

// Lets GoogleTest print a failing case by its label instead of its bytes.
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.label; }

class BlockCipherVectorTest : public testing::TestWithParam<VectorCase> {};

TEST_P(BlockCipherVectorTest, EncryptsThePublishedVector) {
  const VectorCase& c = GetParam();
  auto cipher = c.make(Hex(c.key));
  std::vector<uint8_t> block = Hex(c.plain);
  // The plaintext must be exactly one block; a mismatch fails here, before EncryptBlock runs on a
  // buffer of the wrong size.
  ASSERT_EQ(block.size(), cipher->BlockSize());
  // Input and output are the same buffer, so this also checks in-place encryption.
  cipher->EncryptBlock(block.data(), block.data());
  EXPECT_EQ(block, Hex(c.cipher));
}

// The last argument names each instantiated test after its label, so a failure shows which vector
// broke.
INSTANTIATE_TEST_SUITE_P(
    Published, BlockCipherVectorTest,
    testing::Values(
        // Blowfish: Eric Young's test set, including its 16-byte variable-key entry.
        VectorCase{"BlowfishZeroKey", Make<Blowfish>(), "0000000000000000", "0000000000000000", "4EF997456198DD78"},
        VectorCase{"BlowfishOnesKey", Make<Blowfish>(), "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        VectorCase{"BlowfishMixedKey", Make<Blowfish>(), "3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        VectorCase{"BlowfishCountingKey", Make<Blowfish>(), "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        VectorCase{"Blowfish128BitKey", Make<Blowfish>(), "F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210",
                   "93142887EE3BE15C"},
        VectorCase{"BlowfishOneByteKey", Make<Blowfish>(), "F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        // RC5-32/12/16: the chained vectors of the RC5 paper.
        VectorCase{"Rc5ZeroKey", Make<Rc5>(), "00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
        VectorCase{"Rc5Second", Make<Rc5>(), "915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
        VectorCase{"Rc5Third", Make<Rc5>(), "783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
        VectorCase{"Rc5Fourth", Make<Rc5>(), "DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
        VectorCase{"Rc5Fifth", Make<Rc5>(), "5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
        // RC6-32/20/16: the vectors of the RC6 submission.
        VectorCase{"Rc6ZeroKey", Make<Rc6>(), "00000000000000000000000000000000", "00000000000000000000000000000000",
                   "8FC3A53656B1F778C129DF4E9848A41E"},
        VectorCase{"Rc6CountingKey", Make<Rc6>(), "0123456789ABCDEF0112233445566778",
                   "02132435465768798A9BACBDCEDFE0F1", "524E192F4715C6231F51F6367EA43F18"},
        // AES-128: FIPS-197 appendix C.1.
        VectorCase{"Aes128", Make<AesCipher>(), "000102030405060708090A0B0C0D0E0F", "00112233445566778899AABBCCDDEEFF",
                   "69C4E0D86A7B0430D8CDB78070B4C55A"}),
    [](const testing::TestParamInfo<VectorCase>& info) { return std::string(info.param.label); });

// SP 800-38A F.3.7 and F.3.8: CFB8-AES128.
TEST(Cfb8Test, MatchesTheSp80038aVectorBothWays) {
  const auto key = Hex("2B7E151628AED2A6ABF7158809CF4F3C");
  const auto iv = Hex("000102030405060708090A0B0C0D0E0F");
  const auto plain = Hex("6BC1BEE22E409F96E93D7E117393172AAE2D");
  const auto cipherText = Hex("3B79424C9C0DD436BACE9E0ED4586A4F32B9");
  AesCipher aes(key.data(), key.size());

  auto data = plain;
  // Each direction gets its own Cfb8 built from the IV, because the object carries its feedback
  // state from one call to the next.
  Cfb8(aes, iv.data()).Encrypt(data.data(), data.size());
  EXPECT_EQ(data, cipherText);
  Cfb8(aes, iv.data()).Decrypt(data.data(), data.size());
  EXPECT_EQ(data, plain);
}

TEST(Cfb8Test, PiecewiseEqualsWholeOverAnEightByteCipher) {
  const auto key = Hex("00112233445566778899AABBCCDDEEFF");
  const std::vector<uint8_t> iv(8, 0x5A);
  std::vector<uint8_t> whole(37);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = uint8_t(i * 7);
  const auto plain = whole;
  // RC5 has an 8-byte block and the IV here is 8 bytes, so CFB8 runs over a cipher whose block is
  // smaller than AES's 16 bytes.
  Rc5 rc5(key.data(), key.size());
  Cfb8(rc5, iv.data()).Encrypt(whole.data(), whole.size());
  EXPECT_NE(whole, plain);

  auto pieces = plain;
  // One Cfb8 used for 5 bytes and then 32 must give the same 37 bytes as a single call, which
  // shows its state carries across calls.
  Cfb8 cfb(rc5, iv.data());
  cfb.Encrypt(pieces.data(), 5);
  cfb.Encrypt(pieces.data() + 5, 32);
  EXPECT_EQ(pieces, whole);

  Cfb8(rc5, iv.data()).Decrypt(whole.data(), whole.size());
  EXPECT_EQ(whole, plain);
}

TEST(AesCipherTest, RejectsAKeyOfAnotherSize) {
  const std::vector<uint8_t> key(15, 1);
  // A 15-byte key must make the AES constructor throw std::runtime_error.
  EXPECT_THROW(AesCipher(key.data(), key.size()), std::runtime_error);
}

}  // namespace

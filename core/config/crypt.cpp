/*
 * Implements digests, a deterministic CFB-8 encryption of short texts, and the "EV1:" stored-value
 * form built on them. Hash feeds both the key preparation and the key-text derivation, and
 * CryptInPlace does the keying and ciphering shared by Encrypt and DecryptBytes. The stored-value
 * key text comes from a seed re-read from a file on each EncryptValue or DecryptValue call,
 * falling back to a built-in seed. Random tokens use the kernel's getrandom.
 */
#include "core/config/crypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "core/base/base64.h"
#include "core/base/exceptions.h"
#include "core/serialization/field_strings.h"
#include "core/base/text_helpers.h"
#include "core/base/utf8.h"
#include "platform/aes_cipher.h"
#include "platform/blowfish.h"
#include "platform/cfb8.h"
#include "platform/rc_ciphers.h"

namespace ostravix {
namespace {

// ---- Digests and ciphers ----

const EVP_MD* DigestFor(int8_t hashType) {
  // The default branch covers kHashMD5, kHashNone and any selector outside the known range.
  switch (hashType) {
    case kHashSHA1: return EVP_sha1();
    case kHashSHA256: return EVP_sha256();
    case kHashSHA512: return EVP_sha512();
    default: return EVP_md5();
  }
}

// Each byte becomes two characters, high nibble first: 0x3A gives "3A", so a digest of n bytes
// gives 2n characters.
String UpperHex(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  String out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

String HashBytes(const void* data, size_t size, int8_t hashType) {
  uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EVP_Digest sets length to the digest's size: 16 bytes for MD5, 20 for SHA-1, 32 for SHA-256,
  // 64 for SHA-512.
  if (EVP_Digest(data, size, digest, &length, DigestFor(hashType), nullptr) != 1)
    throw Exception("Digest not available");
  return UpperHex(digest, length);
}

std::unique_ptr<BlockCipher> MakeCipher(uint8_t cipher, const uint8_t* key, size_t size) {
  switch (cipher) {
    case kCipherBlowfish: return std::make_unique<Blowfish>(key, size);
    case kCipherRC6: return std::make_unique<Rc6>(key, size);
    case kCipherRijndael: return std::make_unique<AesCipher>(key, size);
    default: return std::make_unique<Rc5>(key, size);
  }
}

// Keys the cipher with the MD5 of the (optionally hashed) key text, starts the register
// at the encryption of a zero block, and runs CFB-8 over data in place.
void CryptInPlace(TBytes& data, const String& key, uint8_t cipher, int8_t keyHash, bool encrypt) {
  // With a hash selector the key becomes upper-case hex text: SHA-512 gives 128 characters, and
  // that text is what MD5 then digests into the 16-byte cipher key.
  String keyText = keyHash == kHashNone ? key : TCrypt::Hash(key, keyHash);
  uint8_t digest[16];
  unsigned int length = 0;
  const bool ok = EVP_Digest(keyText.data(), keyText.size(), digest, &length, EVP_md5(), nullptr) == 1;
  // The key copies are wiped as soon as each one has served its purpose, before any exception can
  // leave them behind.
  OPENSSL_cleanse(keyText.data(), keyText.size());
  if (!ok) throw Exception("Digest not available");
  std::unique_ptr<BlockCipher> blockCipher = MakeCipher(cipher, digest, sizeof digest);
  OPENSSL_cleanse(digest, sizeof digest);
  std::array<uint8_t, 16> iv{};
  // The vector depends only on the key, so the same text under the same key always encrypts to the
  // same output.
  blockCipher->EncryptBlock(iv.data(), iv.data());
  // CFB-8 uses one keystream byte per data byte, which is why the output length equals the input
  // length.
  Cfb8 cfb(*blockCipher, iv.data());
  OPENSSL_cleanse(iv.data(), iv.size());
  if (encrypt) {
    cfb.Encrypt(data.data(), data.size());
  } else {
    cfb.Decrypt(data.data(), data.size());
  }
}

// ---- Stored values ----

constexpr std::string_view kMarker = "EV1:";
constexpr const char* kDefaultSeedFile = "/etc/ostravix/config-seed";
// The seed every installation shares unless given its own.
constexpr const char* kBuiltInSeed = "Q7rVx2mLk9";

String Reversed(std::string_view text) {
  // By code point, so multi-byte characters stay whole.
  String out;
  // Working back from the end, start steps over continuation bytes (10xxxxxx) to the lead byte:
  // "aé" (61 C3 A9) becomes "éa" (C3 A9 61).
  for (size_t end = text.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && (uint8_t(text[start]) & 0xC0) == 0x80) --start;
    out.append(text.substr(start, end - start));
    end = start;
  }
  return out;
}

String ConfigSeed() {
  const char* named = std::getenv("OSTRAVIX_CONFIG_SEED_FILE");
  const char* path = named && *named ? named : kDefaultSeedFile;
  // The "e" mode flag is the glibc close-on-exec extension, so the open descriptor does not leak
  // into child processes.
  FILE* file = std::fopen(path, "re");
  if (!file) {
    // A missing file is the normal case and stays silent; any other open error is reported before
    // falling back.
    if (errno != ENOENT) std::fprintf(stderr, "config seed: %s cannot be read; using the built-in seed\n", path);
    return kBuiltInSeed;
  }
  char line[1024] = {};
  // Only the first line is read, up to 1023 bytes, and it is trimmed before use.
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  const std::string_view seed = read ? TrimView(line) : std::string_view();
  if (seed.empty()) {
    std::fprintf(stderr, "config seed: %s is empty; using the built-in seed\n", path);
    return kBuiltInSeed;
  }
  return String(seed);
}

String ConfigKeyText() {
  const String seed = ConfigSeed();
  // t is seed plus its own reverse, a palindrome, so tr equals t: seed "ab" gives t = tr = "abba".
  // Any change here makes every stored value unreadable.
  const String t = seed + Reversed(seed);
  const String tr = Reversed(t);
  const String a = TCrypt::Hash(t, kHashMD5);
  const String b = TCrypt::Hash(t + tr, kHashMD5);
  // The result is 32 hex characters, which EncryptValue's SHA-512 key hash then processes again.
  return TCrypt::Hash(t + tr + t + tr + a + b, kHashMD5);
}

}  // namespace

String TCrypt::Hash(const String& Text, int8_t HashType) { return HashBytes(Text.data(), Text.size(), HashType); }

String TCrypt::Hash(const TBytes& Data, int8_t HashType) { return HashBytes(Data.data(), Data.size(), HashType); }

String TCrypt::Encrypt(const String& Text, const String& Key, uint8_t Cipher, int8_t KeyHash) {
  TBytes data(Text.begin(), Text.end());
  CryptInPlace(data, Key, Cipher, KeyHash, true);
  return BytesToBase64(data);
}

std::optional<TBytes> TCrypt::DecryptBytes(const String& Text, const String& Key, uint8_t Cipher, int8_t KeyHash) {
  TBytes data = Base64ToBytes(Text);
  // Only text without a Base64 digit decodes to nothing; anything else that did was refused.
  if (data.empty() && Text.find_first_not_of(" \t\r\n") != String::npos) return std::nullopt;
  CryptInPlace(data, Key, Cipher, KeyHash, false);
  return data;
}

String TCrypt::Decrypt(const String& Text, const String& Key, uint8_t Cipher, int8_t KeyHash) {
  const auto data = DecryptBytes(Text, Key, Cipher, KeyHash);
  // A refused Base64 text becomes an empty string, with no sign of the failure.
  return data ? SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(data->data()), data->size())) : String();
}

String TSimpleConfigCrypt::EncryptValue(const String& Value) {
  // Because the vector comes from the key, equal values under the same seed always give equal
  // stored text.
  const String item = String(kMarker) + TCrypt::Encrypt(Value, ConfigKeyText(), kCipherRC5, kHashSHA512);
  return PackStringList(std::span<const String>(&item, 1));
}

bool TSimpleConfigCrypt::IsValueEncryted(const String& Value) {
  // The marker check is case-sensitive and looks at every item, not only the first.
  for (const String& item : UnpackStringList(Value))
    if (item.starts_with(kMarker)) return true;
  return false;
}

std::optional<String> TSimpleConfigCrypt::DecryptValue(const String& Value) {
  for (const String& item : UnpackStringList(Value)) {
    if (!item.starts_with(kMarker)) continue;
    // Only the first marked item is tried: when it fails, later marked items are never looked at.
    const auto data = TCrypt::DecryptBytes(item.substr(kMarker.size()), ConfigKeyText(), kCipherRC5, kHashSHA512);
    if (!data) return std::nullopt;
    String text(data->begin(), data->end());
    // This UTF-8 check is the only sign of a wrong seed, since the format carries no check value.
    if (!IsValidUtf8(text)) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

String GenerateRandomToken() {
  uint8_t bytes[16];
  // Short reads and EINTR interruptions are retried until all 16 bytes are filled.
  for (size_t got = 0; got < sizeof bytes;) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno != EINTR) throw Exception("No secure random source");
    if (n > 0) got += size_t(n);
  }
  return UpperHex(bytes, sizeof bytes);
}

}  // namespace ostravix

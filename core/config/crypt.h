// Digests, symmetric encryption of short texts, the encrypted form of values stored in the
// registry ("EV1:"), and random one-time tokens.
//
// Encryption keys a block cipher with the MD5 digest of the key text (optionally hashed
// first), starts from the encryption of an all-zero block as the vector, runs 8-bit cipher
// feedback over the UTF-8 bytes and frames the result in Base64: the output has exactly the
// input's length, with no padding, header or check value. Stored values must stay readable
// across versions, so none of this may change.
#pragma once

#include <cstdint>
#include <optional>

#include "core/base/types.h"

namespace ostravix {

// Hash selectors. kHashNone leaves a key text unchanged and hashes as MD5.
inline constexpr int8_t kHashNone = -1;
inline constexpr int8_t kHashMD5 = 0;
inline constexpr int8_t kHashSHA1 = 1;
inline constexpr int8_t kHashSHA256 = 2;
inline constexpr int8_t kHashSHA512 = 3;

// Cipher selectors; any other value selects RC5.
inline constexpr uint8_t kCipherBlowfish = 0;
inline constexpr uint8_t kCipherRC5 = 1;  // 32-bit words, 12 rounds
inline constexpr uint8_t kCipherRC6 = 2;
inline constexpr uint8_t kCipherRijndael = 3;  // AES-128

class TCrypt {
public:
  // The digest of the text's UTF-8 bytes as upper-case hex (MD5 for selectors outside
  // -1..3). Safe from any thread.
  static String Hash(const String& Text, int8_t HashType);
  static String Hash(const TBytes& Data, int8_t HashType);

  // Base64 of the encrypted UTF-8 bytes. With KeyHash other than kHashNone the key text is
  // first replaced by its Hash.
  static String Encrypt(const String& Text, const String& Key, uint8_t Cipher, int8_t KeyHash);
  // The reverse of Encrypt. A wrong key gives damaged text, not an error (ill-formed UTF-8
  // comes back as U+FFFD); text that is not Base64 gives "".
  static String Decrypt(const String& Text, const String& Key, uint8_t Cipher, int8_t KeyHash);
  // Decrypt's bytes before they are read as text; nullopt when Text is not Base64.
  static std::optional<TBytes> DecryptBytes(const String& Text, const String& Key, uint8_t Cipher, int8_t KeyHash);
};

// Registry values stored encrypted: a one-item field string whose item is "EV1:" followed
// by Encrypt of the value (RC5, key text hashed with SHA-512). The key text derives from a
// 10-character seed. The seed is a setting: the first line of the file named by
// OSTRAVIX_CONFIG_SEED_FILE, else of /etc/ostravix/config-seed; without such a file, the
// built-in seed that every installation shares. Keep the file readable by the service
// user only; values stored under one seed are unreadable under another.
class TSimpleConfigCrypt {
public:
  // The stored form of Value; the same value gives the same stored text.
  static String EncryptValue(const String& Value);
  // True when Value, read as a field string, has an item that begins with "EV1:" (exact case).
  static bool IsValueEncryted(const String& Value);
  // The value behind the first "EV1:" item; nullopt when there is none or it is unreadable:
  // not Base64, or decrypting to bytes that are not UTF-8 (a wrong seed, a damaged hive).
  // The format has no check value, so a wrong seed may, rarely, still give valid UTF-8.
  static std::optional<String> DecryptValue(const String& Value);
};

// 32 upper-case hex characters from the operating system's secure random generator.
String GenerateRandomToken();

}  // namespace ostravix

// An encrypted registry value ("AdminPassword") is read from a hive that an administrator
// edits by hand: a field string, then "EV1:", Base64, RC5-CFB8 and a UTF-8 check. Any text
// must give the value or nothing, never a fault; a value read is UTF-8, and any UTF-8 value
// stored comes back as it was. The cipher layer under it, for each cipher and key hash, must
// give as many bytes as the Base64 holds and encrypt back to them.
//
// Input: a head byte (bits 0-1: cipher, bits 2-4: key hash from -1), then the text.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/base64.h"
#include "core/base/utf8.h"
#include "core/config/crypt.h"

namespace ostravix {
namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadStoredValue(const String& text) {
  const auto value = TSimpleConfigCrypt::DecryptValue(text);
  if (value) Check(IsValidUtf8(*value) && TSimpleConfigCrypt::IsValueEncryted(text));
  if (!IsValidUtf8(text)) return;
  const String stored = TSimpleConfigCrypt::EncryptValue(text);
  Check(TSimpleConfigCrypt::IsValueEncryted(stored) && TSimpleConfigCrypt::DecryptValue(stored) == text);
}

void DecryptWithEachLayer(uint8_t head, const String& text) {
  const uint8_t cipher = head & 3;
  const int8_t keyHash = int8_t(((head >> 2) & 7) % 5 - 1);
  const String key = "fuzz key";
  const auto bytes = TCrypt::DecryptBytes(text, key, cipher, keyHash);
  if (!bytes) return;
  Check(bytes->size() == Base64ToBytes(text).size());
  const String plain(bytes->begin(), bytes->end());
  Check(Base64ToBytes(TCrypt::Encrypt(plain, key, cipher, keyHash)) == Base64ToBytes(text));
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const ostravix::String text(reinterpret_cast<const char*>(data) + 1, size - 1);
  ostravix::ReadStoredValue(text);
  ostravix::DecryptWithEachLayer(data[0], text);
  return 0;
}

/*
 * Provides block encryption for Rc5 (8-byte blocks, two words) and Rc6 (16-byte blocks, four
 * words) over one shared key schedule; only the encrypt direction is present. Words are read and
 * written little-endian, and both the schedule and the temporary key words are wiped with
 * OPENSSL_cleanse.
 */
#include "platform/rc_ciphers.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace ostravix {
namespace {

constexpr uint32_t kP32 = 0xB7E15163;  // Odd((e - 2) * 2^32)
constexpr uint32_t kQ32 = 0x9E3779B9;  // Odd((phi - 1) * 2^32)

// Only the low five bits of n count, so a rotation by 33 equals one by 1.
uint32_t Rotl(uint32_t x, uint32_t n) { return std::rotl(x, int(n & 31)); }

uint32_t LoadLittleEndian(const uint8_t* b) { return b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

void StoreLittleEndian(uint32_t v, uint8_t* b) {
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

// The key schedule both ciphers share: fill s from the magic constants, then mix the key
// words in three times over the longer of the two arrays.
template <size_t N>
void ExpandKey(const uint8_t* key, size_t size, std::array<uint32_t, N>& s) {
  // Keys longer than 255 bytes use only their first 255. An empty key still gets one zero word, so
  // the modulo by l.size() never divides by zero. Bytes pack little-endian: 1,2,3,4,5 give the
  // words 0x04030201 and 0x00000005.
  size = std::min<size_t>(size, 255);
  std::vector<uint32_t> l(std::max<size_t>(1, (size + 3) / 4), 0);
  for (size_t i = size; i-- > 0;) l[i / 4] = l[i / 4] << 8 | key[i];
  s[0] = kP32;
  for (size_t i = 1; i < N; ++i) s[i] = s[i - 1] + kQ32;
  uint32_t a = 0, b = 0;
  for (size_t k = 0, i = 0, j = 0; k < 3 * std::max(N, l.size()); ++k, i = (i + 1) % N, j = (j + 1) % l.size()) {
    a = s[i] = Rotl(s[i] + a + b, 3);
    b = l[j] = Rotl(l[j] + a + b, a + b);
  }
  OPENSSL_cleanse(l.data(), l.size() * sizeof(uint32_t));
}

}  // namespace

Rc5::Rc5(const uint8_t* key, size_t size) { ExpandKey(key, size, s_); }

Rc5::~Rc5() { OPENSSL_cleanse(s_.data(), sizeof s_); }

// Both input words are loaded before anything is stored, so in and out may be the same buffer.
void Rc5::EncryptBlock(const uint8_t* in, uint8_t* out) {
  uint32_t a = LoadLittleEndian(in) + s_[0];
  uint32_t b = LoadLittleEndian(in + 4) + s_[1];
  for (int i = 1; i <= kRounds; ++i) {
    a = Rotl(a ^ b, b) + s_[2 * i];
    b = Rotl(b ^ a, a) + s_[2 * i + 1];
  }
  StoreLittleEndian(a, out);
  StoreLittleEndian(b, out + 4);
}

Rc6::Rc6(const uint8_t* key, size_t size) { ExpandKey(key, size, s_); }

Rc6::~Rc6() { OPENSSL_cleanse(s_.data(), sizeof s_); }

void Rc6::EncryptBlock(const uint8_t* in, uint8_t* out) {
  uint32_t a = LoadLittleEndian(in), b = LoadLittleEndian(in + 4) + s_[0];
  uint32_t c = LoadLittleEndian(in + 8), d = LoadLittleEndian(in + 12) + s_[1];
  for (int i = 1; i <= kRounds; ++i) {
    // t and u come from b and d before a and c change. The four words then shift one place, so
    // after the loop a and c take the final two subkeys.
    const uint32_t t = Rotl(b * (2 * b + 1), 5);
    const uint32_t u = Rotl(d * (2 * d + 1), 5);
    a = Rotl(a ^ t, u) + s_[2 * i];
    c = Rotl(c ^ u, t) + s_[2 * i + 1];
    const uint32_t oldA = a;
    a = b;
    b = c;
    c = d;
    d = oldA;
  }
  StoreLittleEndian(a + s_[2 * kRounds + 2], out);
  StoreLittleEndian(b, out + 4);
  StoreLittleEndian(c + s_[2 * kRounds + 3], out + 8);
  StoreLittleEndian(d, out + 12);
}

}  // namespace ostravix
